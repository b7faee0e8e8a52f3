#pragma once
// The song model's limits and the tempo a song starts with, relied on by the
// file reader, the song builder, the tempo map and the engine alike.
#include <cstdint>

/// Tracks read from a file; a song holds one more, its karaoke track.
constexpr int16_t kMaxFileTracks = 96;
constexpr int16_t kMaxSongTracks = kMaxFileTracks + 1;
/// The longest event data a song holds, so the buffer an event is read into.
constexpr int32_t kMaxEventDataLen = 256;
/// Microseconds per quarter note before the first Set Tempo.
constexpr int32_t kDefaultTempo = 500000;
