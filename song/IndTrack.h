#pragma once
// One track of the playable song: its events sorted by date, packed in one
// block with an index of positions, plus a summary gathered while building
// (name, instrument, channels, program changes).
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "midi/MEvent.h"
#include "midi/MidiVocabulary.h"
#include "platform/Handles.h"
#include "platform/LStr255.h"
#include "platform/VyrError.h"

class IndSong;

struct SProgInfo {
  int16_t chan;  // MIDI channel 0-15
  int16_t prog;  // the program change's data byte as in the file
};

struct RGBColor {
  int16_t red;
  int16_t green;
  int16_t blue;
};

/// The application's free-memory test: always true here.
int16_t EnoughFreeMemAvailable();

class IndTrack {
 public:
  /// Events between two entries of the position index: a random access decodes
  /// at most this many.
  static constexpr int32_t kCheckpointEvery = 64;
  static constexpr int16_t kMaxProgs = 128;

  explicit IndTrack(IndSong* song);
  virtual ~IndTrack();
  IndTrack(const IndTrack&) = delete;
  IndTrack& operator=(const IndTrack&) = delete;

  /// Releases the events; then ResetInfo(). The instrument stays.
  void Clear();
  /// Empties the name, the program list and the channel summary.
  void ResetInfo();

  /// Appends a copy of e (its data bytes are copied). Raises 'asrt' when e is
  /// dated before the last event (an empty track's last date counts as 0), for a
  /// status without its high bit and for a negative length. Returns 0, storing
  /// nothing and setting mMemFull, when the storage cannot grow.
  /// Inline: the builder stores every event of a file through it.
  [[gnu::always_inline]] int16_t AddEvent(const MEvent& e) {
    VyrAssert(e.mDate >= mLastDate);
    VyrAssert((e.mStatus & 0x80) && e.mDataLen >= 0);
    const bool ownLength = HasOwnLength(e.mStatus, e.mDataLen);
    const uint32_t delta = static_cast<uint32_t>(e.mDate - mLastDate);
    const uint32_t len = static_cast<uint32_t>(e.mDataLen);
    // The most an event takes (a 5-byte delta, the 0, the status, a 5-byte
    // length): the exact size is counted only when the room may be short.
    if (int64_t{mUsedBytes} + 12 + len > mCapacity &&
        !MakeRoom(int64_t{mUsedBytes} + PackedSize(delta, e.mStatus, e.mDataLen))) {
      mMemFull = 1;
      return 0;
    }
    if ((mNEvents % kCheckpointEvery == 0 || e.mStatus == 0xFF) && !IndexEvent(e)) {
      mMemFull = 1;
      return 0;
    }
    unsigned char* const start = reinterpret_cast<unsigned char*>(*mEventH);
    unsigned char* p = WritePackedNumber(start + mUsedBytes, delta);
    if (ownLength && e.mStatus < 0xF0) *p++ = 0;
    *p++ = e.mStatus;
    if (ownLength) p = WritePackedNumber(p, len);
    if (len <= 2) {  // channel messages: no copy loop for two bytes
      if (len > 0) p[0] = e.mData[0];
      if (len > 1) p[1] = e.mData[1];
    } else {
      std::memcpy(p, e.mData, len);
    }
    mUsedBytes = static_cast<int32_t>(p + len - start);
    mLastDate = e.mDate;
    if (e.mDataLen > mLongestData) mLongestData = e.mDataLen;
    ++mNEvents;
    return 1;
  }
  /// Makes room for bytes more bytes of packed events, so that a builder that
  /// knows its size never has the storage copied. 0 with mMemFull set when the
  /// room cannot be had (the storage stays as it was).
  int16_t Reserve(int64_t bytes);
  /// Gives back the room reserved beyond the events held.
  void AdjustCapacity();
  /// The bytes an event takes in the storage: ticks since the event before it,
  /// its status and its number of data bytes.
  static int32_t PackedSize(uint32_t delta, unsigned char status, int32_t dataLen);

  /// The event at index (from 0), decoded: a random access decodes up to
  /// kCheckpointEvery events, so loops go through TrackCursor. Raises 'nilP'
  /// outside 0 .. mNEvents - 1. Its data stay valid until the track changes.
  MEvent GetEvent(int32_t index) const;
  /// The last event's date; 0 without events.
  int32_t GetLastDate() const { return mLastDate; }
  /// The most data bytes an event holds; 0 without events.
  int32_t GetLongestData() const { return mLongestData; }
  /// sup true: index of the first event dated at or after inDate; sup false: of the
  /// last one dated before it (-1 when none). mNEvents when inDate is after the last
  /// event; -1 for a negative inDate; -1 (sup) or 0 (not sup) without events.
  int32_t FindDateIndex(int32_t inDate, int16_t sup) const;

  /// Decodes the event packed at offset, whose predecessor in the track is dated
  /// prevDate, into e; returns the offset of the following event. For TrackCursor:
  /// the offset must be one the track handed out. Inline: it runs for every event
  /// the engine plays.
  int32_t DecodeAt(int32_t offset, int32_t prevDate, MEvent* e) const {
    const unsigned char* p = Bytes() + offset;
    e->mDate = prevDate + static_cast<int32_t>(ReadPackedNumber(&p));
    unsigned char status = *p++;
    int32_t len;
    if (status < 0x80) {  // a channel message with a length of its own
      status = *p++;
      len = static_cast<int32_t>(ReadPackedNumber(&p));
    } else if (status < 0xF0) {
      len = kVoiceMsgLens[(status >> 4) & 7];
    } else {
      len = static_cast<int32_t>(ReadPackedNumber(&p));
    }
    e->mStatus = status;
    e->mDataLen = len;
    e->mData = p;
    return static_cast<int32_t>(p + len - Bytes());
  }
  /// Where an event's decoding starts: its offset and the date of the event before it.
  struct Checkpoint {
    int32_t offset;
    int32_t prevDate;
  };
  /// Where the text events (meta events of types 1-15, where lyrics and titles
  /// are) are: the positions TextEventCursor visits.
  const std::vector<Checkpoint>& TextEventPositions() const { return mTextEvents; }
  /// Where the decoding of event index starts: the position index's entry at or
  /// before it (the entry of event index / kCheckpointEvery * kCheckpointEvery).
  Checkpoint CheckpointFor(int32_t index) const { return mCheckpoints[static_cast<std::size_t>(index / kCheckpointEvery)]; }

  LStr255 GetName() const { return mName; }
  void SetName(const LStr255& name) { mName = name; }
  LStr255 GetInstrument() const { return mInstrument; }
  void SetInstrument(const LStr255& instrument) { mInstrument = instrument; }

  int16_t GetNumProgs() const { return mNumProgs; }
  /// The i-th program change, counting from 1; raises 'asrt' outside 1 .. mNumProgs.
  SProgInfo GetProg(int16_t i) const;
  /// Appends while fewer than 128 are held; ignored beyond.
  void AddProg(SProgInfo p);
  /// -1 becomes chan; another channel makes -2; -2 stays. Raises 'asrt' for chan < 0.
  /// Inline: the builder calls it for every note.
  void AddChannel(int16_t chan) {
    VyrAssert(chan >= 0);
    if (mChannel == -1) mChannel = chan;
    else if (mChannel != chan) mChannel = -2;
  }

  void LockPlay() { mPlaying = 1; }
  void UnlockPlay() { mPlaying = 0; }

  int16_t mIsInvisible;  // 1 for the karaoke track
  IndSong* mSong;        // not owned
  int16_t mMemFull;      // 1 once the storage could not grow
  int32_t mNEvents;      // readers take the count from here
  // The events packed back to back, each as: the ticks since the event before
  // it (7 bits a byte, high bit = more), the status, then for a channel message
  // its data bytes, for any other its length (same form) and data bytes. A
  // channel message whose length is not its kind's is written 0, status,
  // length, data. Dates, channel messages and short texts take 4 bytes or so
  // instead of a fixed record, which lets songs of millions of events load.
  Handle mEventH;        // nil until the first event; owned
  int32_t mUsedBytes;    // bytes of mEventH holding events
  RGBColor mColor;
  int16_t mDrawIt;
  LStr255 mName;
  LStr255 mInstrument;
  int16_t mNumProgs;
  SProgInfo mProgs[kMaxProgs];
  int16_t mChannel;  // -1 none, 0-15 the one channel, -2 several
  std::atomic<int16_t> mPlaying;  // 1 while the engine plays the track

 private:
  const unsigned char* Bytes() const { return reinterpret_cast<const unsigned char*>(*mEventH); }
  static uint32_t ReadPackedNumber(const unsigned char** p) {
    uint32_t v = 0;
    unsigned char c;
    do {
      c = *(*p)++;
      v = (v << 7) | (c & 0x7F);
    } while (c & 0x80);
    return v;
  }
  static bool HasOwnLength(unsigned char status, int32_t dataLen) {
    return status >= 0xF0 || dataLen != kVoiceMsgLens[(status >> 4) & 7];
  }
  static unsigned char* WritePackedNumber(unsigned char* p, uint32_t v) {
    // One or two bytes hold nearly every delta and length.
    if (v < 0x80) {
      *p = static_cast<unsigned char>(v);
      return p + 1;
    }
    if (v < 0x4000) {
      p[0] = static_cast<unsigned char>((v >> 7) | 0x80);
      p[1] = static_cast<unsigned char>(v & 0x7F);
      return p + 2;
    }
    return WriteWideNumber(p, v);
  }
  static unsigned char* WriteWideNumber(unsigned char* p, uint32_t v);
  /// Room for at least bytes in mEventH; false (storage unchanged) when refused.
  bool Grow(int64_t bytes);
  /// Room for need bytes, grown with a margin; false (storage unchanged) when refused.
  bool MakeRoom(int64_t need);
  /// The position index's entry and the text events' entry of e, about to be
  /// stored, where it takes them; false (none added) when memory is short. Out
  /// of AddEvent's line: one event in 64 and the meta events come here.
  [[gnu::noinline]] bool IndexEvent(const MEvent& e);
  [[noreturn]] static void RaiseBadIndex();

  int32_t mLastDate;
  int32_t mLongestData = 0;
  int32_t mCapacity = 0;  // GetHandleSize(mEventH), kept here: AddEvent checks it for every event
  // The offset and preceding date of every kCheckpointEvery-th event.
  std::vector<Checkpoint> mCheckpoints;
  // The same of every text event: a song of millions of notes has a few
  // thousand, and the lyrics' searches visit only them.
  std::vector<Checkpoint> mTextEvents;
};
