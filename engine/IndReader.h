#pragma once
// Reads an indexed song as one stream: a cursor per track, and the merge rule
// "earliest date first, lowest track on equal dates", rescanned from track 0
// after every message. Allocates only in SetSong.
#include <cstdint>

#include "engine/MIDIAbstractReader.h"
#include "engine/MIDIMessageStream.h"

class IndSong;

class IndReader : public MIDIAbstractReader {
 public:
  IndReader();
  virtual ~IndReader();
  IndReader(const IndReader&) = delete;
  IndReader& operator=(const IndReader&) = delete;

  /// Always 0: reading a song in memory cannot fail.
  int16_t GetReadError() override { return 0; }
  /// Unbinds without freeing the cursors (SetSong or the destructor frees them).
  void RemoveSong() override;
  /// Every cursor to its track's start; date 0; finds the first message.
  void Reset() override;
  /// No effect: this reader never reports running status.
  void DisableRunningStatus() override {}
  int16_t IsSongCompleted() override;
  /// True outside the bound tracks or when that track's cursor is exhausted.
  int16_t IsTrackEnded(int16_t track) override;
  /// The track's next event index (-1 exhausted); 0 outside the bound tracks.
  int32_t GetTrackPosition(int16_t track) override;
  /// The track's event count; 0 outside the bound tracks.
  int32_t GetTrackLength(int16_t track) override;
  /// 0 without a song, else GetCurDate().
  int32_t GetGlobalPosition() override;
  /// 0 without a song, else the song's last date.
  int32_t GetTotalLength() override;
  /// Date of the last message delivered; after SetDate, of the next message.
  int32_t GetCurDate() override { return mCurDate; }
  int32_t GetNextDate() override { return mNextDate; }
  /// Positions every cursor at date; the current date then reports the next
  /// message's date (kNoDate when none). False, changing nothing, without a song.
  int16_t SetDate(int32_t date) override;
  /// Marks every bound track as being played / no longer played.
  void Lock() override;
  void Unlock() override;
  /// The data bytes GetNextMessage may deliver: kMaxEventDataLen, or more for a
  /// song with long system exclusive messages.
  int32_t MessageRoom() const { return mMessageRoom; }
  /// Copies the next message's data (at most MessageRoom() bytes) and advances.
  /// 'asrt' for a next track outside the bound tracks; 'nilP' for a missing
  /// cursor or event. running is always false.
  int16_t GetNextMessage(int16_t& trackN, int32_t& date, unsigned char& status, int16_t& running,
                         void* dataPtr, int32_t& dataLen) override;

  /// Frees every cursor, then binds song (nil: none) with cursors at index 0.
  /// The next message is not computed: call Reset or SetDate before reading.
  void SetSong(IndSong* song);

 protected:
  /// The merge: the earliest pending event, lowest track first on equal dates.
  void FindNextMessage();

 private:
  IndSong* mSong = nullptr;
  int32_t mMessageRoom = kMaxEventDataLen;
  int16_t mNTracks = 0;
  int32_t mCurDate = 0;
  int32_t mNextDate = 0;
  int16_t mNextTrack = -1;
  MIDIMessageStream* mStreams[kMaxSongTracks] = {};
};
