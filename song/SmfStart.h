#pragma once
// Where the Standard MIDI File inside a file begins: at its first byte, inside
// the `data` chunk of a RIFF RMID wrapper, or after a few bytes that some
// programs put in front of the header.
#include <cstdint>

#include "platform/LStream.h"

/// Bytes searched for the header chunk's type before a file is called "not a
/// MIDI file": other players look as far, and a longer search would take any
/// large file that happens to hold the letters for a song.
constexpr int32_t kMaxBytesBeforeHeader = 4096;

/// The offset of the `MThd` chunk: the first one inside an RMID file's `data`
/// chunk, else the first within kMaxBytesBeforeHeader bytes of the start;
/// -1 when there is none. The marker is left where it was.
int32_t FindSmfStart(LStream* stream);
