#pragma once
// The result codes of the Standard MIDI File reader: 0 for success,
// negative for an error. Raised errors (VyrError) are separate.
#include <cstdint>

#include "song/SongLimits.h"  // kMaxEventDataLen: the data buffer GetEvent fills

constexpr int16_t kSmfErrChunkEnd = -30100;     // a read beyond the end of a chunk's data
constexpr int16_t kSmfErrTrackEnd = -30302;     // GetEvent: no event left in the track
constexpr int16_t kSmfErrNegativeLen = -30303;  // GetEvent: an event length negative as 32-bit
constexpr int16_t kSmfErrTooLong = -30304;      // GetEvent: more than 256 data bytes, not a system exclusive
constexpr int16_t kSmfErrNotMidi = -30500;      // Read: no MThd (or a header chunk over kMaxHeaderLength)
/// Read: fewer track chunks than the header counts (the file ends, or holds
/// something that is no chunk, where a track should be). The tracks found are
/// kept and the song plays: the file is a MIDI file cut short.
constexpr int16_t kSmfErrTracksMissing = -30501;

/// The largest header chunk the reader accepts, in data bytes. Track chunks
/// are as long as the file holds.
constexpr int32_t kMaxHeaderLength = 0x100000;
