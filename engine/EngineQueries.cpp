/*
 * Reports the state, place and tempo of the current song from the engine's globals. The functions
 * in the locked namespace expect the caller to hold the engine lock; most public ones take it
 * through RunLocked and share those bodies, while a few read a single global without it.
 */
#include "engine/EngineQueries.h"

#include "engine/EngineState.h"
#include "engine/IndReader.h"
#include "engine/MIDIClock.h"
#include "engine/MIDIPlayerEngine.h"
#include "song/IndSong.h"
#include "song/TempoMap.h"

namespace locked {
int16_t Playing() { return gPlayerActive && gReader && !gReader->IsSongCompleted(); }

// A pause the engine made itself, to flush the device, is not reported: to callers the song is
// still playing.
int16_t Paused() { return Playing() && gPlayerPaused && !gPausedForFlush; }

void GetPositionAndLength(int32_t* pos, int32_t* total) {
  *pos = 0;
  *total = 0;
  // Both results are zero already, so without an active song callers read 0 of 0.
  if (!gPlayerActive || !gReader || !gClock) return;
  *total = gReader->GetTotalLength();
  *pos = gClock->GetInterpDate();
  // The interpolated date may run past the last event; at 1930 in a song of length 1920, the
  // position stays at 1920.
  if (*pos > *total) *pos = *total;
}

void SetTempo(int32_t tempo) {
  if (gClock) gClock->SetTempo(tempo < tempo::kMin ? tempo::kMin : tempo);
}

int32_t GetTempo() { return gClock ? gClock->GetTempo() : 0; }
}  // namespace locked

IndSong* MIDIPlayer_GetSong() {
  return RunLocked([] { return gSong; });
}

int16_t MIDIPlayer_Active() { return gPlayerActive; }

bool MIDIPlayer_OutputLost() { return gOutputLost; }

int64_t MIDIPlayer_SongsEnded() { return gSongsEnded; }

int16_t MIDIPlayer_Playing() { return RunLocked(locked::Playing); }

int16_t MIDIPlayer_Paused() { return RunLocked(locked::Paused); }

int16_t MIDIPlayer_SongPlayable() {
  return RunLocked([]() -> int16_t { return gSong && gSongPlayable; });
}

int32_t MIDIPlayer_GetTime() {
  // Date 0 is a valid place in the song, so -1 stands for not playing.
  return RunLocked([]() -> int32_t { return locked::Playing() ? gClock->GetInterpDate() : -1; });
}

void MIDIPlayer_GetPositionAndLength(int32_t* pos, int32_t* total) {
  RunLocked([&] { locked::GetPositionAndLength(pos, total); });
}

void MIDIPlayer_SetTempo(int32_t tempo) {
  RunLocked([&] { locked::SetTempo(tempo); });
}

int32_t MIDIPlayer_GetTempo() { return RunLocked(locked::GetTempo); }

int32_t MIDIPlayer_GetMeasureLen() {
  return RunLocked([]() -> int32_t {
    return gSong ? GetMeasureLen(gSong->GetDivision(), gSong->GetTimeSignature()) : 0;
  });
}

int16_t InternalGetMidiError() {
  return RunLocked([]() -> int16_t { return gReader ? gReader->GetReadError() : 0; });
}
