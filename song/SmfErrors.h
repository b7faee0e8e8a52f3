#pragma once
// The result codes of the Standard MIDI File reader: 0 for success,
// negative for an error. Raised errors (VyrError) are separate.
#include <cstdint>

#include "song/SongLimits.h"  // kMaxEventDataLen: the data buffer GetEvent fills

constexpr int16_t kSmfErrChunkEnd = -30100;     // a read beyond the end of a chunk's data
constexpr int16_t kSmfErrTrackEnd = -30302;     // GetEvent: no event left in the track
constexpr int16_t kSmfErrNegativeLen = -30303;  // GetEvent: an event length negative as 32-bit
constexpr int16_t kSmfErrTooLong = -30304;      // GetEvent: more than 256 data bytes
constexpr int16_t kSmfErrNotMidi = -30500;      // Read: no MThd, or a missing/odd/oversized chunk

/// The largest chunk (header or track) the reader accepts, in data bytes.
constexpr int32_t kMaxChunkLength = 0x100000;
