#pragma once
// One dated MIDI message of the song model, as a track hands it out: a view of
// bytes that the track keeps. A track stores its events packed (see IndTrack);
// this record is what they decode to, and what a writer fills to add one.
#include <cstdint>

struct MEvent {
  int32_t mDate = 0;          // ticks from the start of the song
  uint8_t mStatus = 0;        // high bit always set
  int32_t mDataLen = 0;       // number of data bytes (a system exclusive dump may hold megabytes)
  const unsigned char* mData = nullptr;  // the data bytes; not owned

  /// The data bytes. For a track's event they stay valid until the track changes.
  const unsigned char* DataPtr() const { return mData; }
};
