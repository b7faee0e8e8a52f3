#pragma once
// Writes large, valid Standard MIDI Files for the load benchmark: a conductor
// track and many voice tracks with the usual mix of a real song (notes with
// running status, controllers, pitch bends, program changes, text and system
// exclusive events).
#include <cstdint>
#include <vector>

struct GeneratedSmf {
  std::vector<unsigned char> bytes;  // the whole file
  int32_t events = 0;                // events in all track chunks, end-of-track included
  int32_t lastNoteTick = 0;          // the last voice event's tick: the music ends there (the
                                     // conductor's tempo changes run on far beyond it)
};

/// A format-1 file with one conductor track and voiceTracks voice tracks of
/// eventsPerTrack events each (end-of-track included), division 480. The same
/// arguments always give the same bytes.
GeneratedSmf GenerateSmf(int voiceTracks, int32_t eventsPerTrack);
