#pragma once
// One track of the playable song: MEvent records sorted by date in one
// contiguous array, plus a summary gathered while building (name, instrument,
// channels, program changes).
#include <atomic>
#include <cstdint>

#include "midi/MEvent.h"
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
  static constexpr int32_t kGrowStep = 4096;  // records added when the array is full
  static constexpr int32_t kSpareRecords = 10;
  static constexpr int16_t kMaxProgs = 128;

  explicit IndTrack(IndSong* song);
  virtual ~IndTrack();
  IndTrack(const IndTrack&) = delete;
  IndTrack& operator=(const IndTrack&) = delete;

  /// Releases the events' blocks and the array; then ResetInfo(). The instrument stays.
  void Clear();
  /// Empties the name, the program list and the channel summary, and unpairs every event.
  void ResetInfo();

  /// Appends a copy of e; the track then owns e's data block. Raises 'asrt' when e is
  /// dated before the last event (an empty track's last date counts as 0). Returns 0,
  /// storing nothing (the caller still owns the block), when the array cannot grow.
  int16_t AddEvent(const MEvent& e);
  /// AddEvent for a fresh record whose block the track is to take: when it is
  /// refused, or AddEvent raises, e's block is released (e.mDataLen 0).
  int16_t AddEventOrFree(MEvent& e);
  /// AddEventOrFree for a builder that reserved room ahead (SetCapacity with the
  /// number of events to come): the array is filled up to its capacity before
  /// AddEvent's growth applies, so a track built to its counted size is never
  /// resized. Inline: it runs for every event of a file.
  int16_t AddReservedOrFree(MEvent& e) {
    // Anything else (no room left, an event out of order) takes AddEvent's path.
    if (mNEvents >= mCapacity || e.mDate < GetLastDate()) return AddEventOrFree(e);
    Records()[mNEvents++] = e;
    return 1;
  }
  /// The record at index (from 0); raises 'nilP' outside 0 .. mNEvents - 1. Valid
  /// until the array is next resized.
  MEvent* GetEvent(int32_t index) const {
    if (index < 0 || index >= mNEvents) RaiseBadIndex();
    return Records() + index;
  }
  /// The last event's date; 0 without events.
  int32_t GetLastDate() const { return mNEvents == 0 ? 0 : Records()[mNEvents - 1].mDate; }
  /// sup true: index of the first event dated at or after inDate; sup false: of the
  /// last one dated before it (-1 when none). mNEvents when inDate is after the last
  /// event; -1 for a negative inDate; -1 (sup) or 0 (not sup) without events.
  int32_t FindDateIndex(int32_t inDate, int16_t sup) const;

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
  void AddChannel(int16_t chan);

  void LockPlay() { mPlaying = 1; }
  void UnlockPlay() { mPlaying = 0; }

  /// Sets the event count, growing the capacity by max(4096, what is needed) when
  /// n reaches it, shrinking it to n when n is more than 4096 below. Returns 0 with
  /// mMemFull set and nothing changed when it cannot grow. Raises 'asrt' for n < 0.
  int16_t SetNumEvents(int32_t n);
  /// Makes the array hold c + 10 records. On failure mMemFull = 1 and the capacity
  /// becomes what the unchanged array holds; returns 0. Raises 'nilP' when no
  /// handle can be created, 'asrt' for c < 0.
  int16_t SetCapacity(int32_t c);
  /// Shrinks the array to the events held plus the 10 spare records; an array of
  /// that size already is left as it is.
  void AdjustCapacity();

  int16_t mIsInvisible;  // 1 for the karaoke track
  IndSong* mSong;        // not owned
  int16_t mMemFull;      // 1 once the array could not grow
  int32_t mCapacity;
  int32_t mNEvents;  // readers take the count from here
  Handle mEventH;    // MEvent records back to back; nil until the first event; owned
  RGBColor mColor;
  int16_t mDrawIt;
  LStr255 mName;
  LStr255 mInstrument;
  int16_t mNumProgs;
  SProgInfo mProgs[kMaxProgs];
  int16_t mChannel;  // -1 none, 0-15 the one channel, -2 several
  std::atomic<int16_t> mPlaying;  // 1 while the engine plays the track

 protected:
  void FreeEvents();

 private:
  MEvent* Records() const { return reinterpret_cast<MEvent*>(*mEventH); }
  [[noreturn]] static void RaiseBadIndex();
};
