#pragma once
// The interface the engine reads a song through: one stream of MIDI messages
// in date order over all tracks, with positioning.
#include <cstdint>

#include "song/SongLimits.h"

class MIDIAbstractReader {
 public:
  /// Error code of the last read; 0 for none.
  virtual int16_t GetReadError() = 0;
  /// Unbinds the song.
  virtual void RemoveSong() = 0;
  /// Rewinds to the start of the song.
  virtual void Reset() = 0;
  /// Called before the engine injects a message of its own.
  virtual void DisableRunningStatus() = 0;
  /// True when no message is left (or no song is bound).
  virtual int16_t IsSongCompleted() = 0;
  virtual int16_t IsTrackEnded(int16_t track) = 0;
  virtual int32_t GetTrackPosition(int16_t track) = 0;
  virtual int32_t GetTrackLength(int16_t track) = 0;
  virtual int32_t GetGlobalPosition() = 0;
  virtual int32_t GetTotalLength() = 0;
  virtual int32_t GetCurDate() = 0;
  /// Date of the next message; 0x7FFFFFFF when none.
  virtual int32_t GetNextDate() = 0;
  /// Positions at the first message dated at or after date; false without a song.
  virtual int16_t SetDate(int32_t date) = 0;
  virtual void Lock() = 0;
  virtual void Unlock() = 0;
  /// Delivers the next message into dataPtr (room for kMaxEventDataLen bytes, or
  /// for the reader's longest message where it says so); false when none is left.
  virtual int16_t GetNextMessage(int16_t& trackN, int32_t& date, unsigned char& status,
                                 int16_t& running, void* dataPtr, int32_t& dataLen) = 0;

 protected:
  ~MIDIAbstractReader() = default;  // readers are deleted through their own type
};

/// The date that no event reaches: "no next message".
constexpr int32_t kNoDate = 0x7FFFFFFF;
