#pragma once
// What the raw song (SeqSong) and the indexed song (IndSong) both answer.
#include <cstdint>

class MIDIAbstractStorage {
 public:
  virtual ~MIDIAbstractStorage() = default;
  /// The file's format (0, 1 or 2); -1 when no header was read.
  virtual int16_t GetFormat() const = 0;
  /// Ticks per quarter note, sign-extended (the time-code form is negative).
  virtual int32_t GetDivision() const = 0;
  virtual int16_t GetNumTracks() const = 0;
};
