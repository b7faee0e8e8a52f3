#include "app/PlayerActions.h"

#include <algorithm>

#include "app/ChannelsWindow.h"
#include "app/KaraokeDialog.h"
#include "app/SoundLoader.h"
#include "app/ShellGlobals.h"
#include "engine/MIDIPlayerEngine.h"
#include "song/TempoMap.h"

namespace {
constexpr int64_t kNsPerSecond = 1'000'000'000;

std::function<void()> gAdjustButtons;

void AdjustButtons() {
  if (gAdjustButtons) gAdjustButtons();
}
}  // namespace

void PlayPauseOrContinue() {
  if (MIDIPlayer_Playing())
    MIDIPlayer_PauseButton();
  else if (MIDIPlayer_SongPlayable() && SoundReadyToPlay())
    MIDIPlayer_StartPlay();
  AdjustButtons();
}

void StopPlayback() {
  MIDIPlayer_StopPlay();
  AdjustButtons();
}

void SeekBySeconds(int seconds) {
  IndSong* song = MIDIPlayer_GetSong();
  if (!song) return;
  int32_t position = 0, length = 0;
  MIDIPlayer_GetPositionAndLength(&position, &length);
  if (!MIDIPlayer_Playing()) return;  // a stopped song starts from its start
  // The song is deleted only on this thread, after the engine has let it go.
  const TempoMap map(*song);
  const int64_t target = std::max<int64_t>(0, map.NsAt(position) + seconds * kNsPerSecond);
  MIDIPlayer_SetTime(std::min(map.TickAt(target), length));
  AdjustButtons();
}

void SeekToStart() {
  if (!MIDIPlayer_Playing()) return;
  MIDIPlayer_SetTime(0);
  AdjustButtons();
}

void StepKey(int semitones) { MIDIPlayer_SetKey(int16_t(MIDIPlayer_GetKey() + semitones)); }

void ResetKey() { MIDIPlayer_SetKey(0); }

void StepTempo(int percent) { MIDIPlayer_SetTempoScale(int16_t(MIDIPlayer_GetTempoScale() + percent)); }

void ResetTempo() { MIDIPlayer_SetTempoScale(kTempoScaleNormal); }

void ShowKaraokeWindow() {
  if (gKaraokeDialog) gKaraokeDialog->ShowInFront();
}

void ShowChannelsWindow() {
  if (gChannelsWindow) gChannelsWindow->ShowInFront();
}

void FollowEachActionWith(std::function<void()> update) { gAdjustButtons = std::move(update); }
