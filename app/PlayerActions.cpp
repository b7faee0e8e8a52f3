/*
 * Carries out the player's commands on the engine and session. Actions that change playing or
 * position finish with the callback set by FollowEachActionWith, so the buttons match the new
 * state; key and tempo changes finish with RememberKeyAndTempo instead.
 */
#include "app/SongMemory.h"
#include "app/PlayerActions.h"

#include "app/KaraokeDialog.h"
#include "app/SoundLoader.h"
#include "app/ShellGlobals.h"
#include "engine/MIDIPlayerEngine.h"
#include "session/PlayerSession.h"

namespace {
constexpr int64_t kUsPerSecond = 1'000'000;

std::function<void()> gAdjustButtons;

void AdjustButtons() {
  if (gAdjustButtons) gAdjustButtons();
}
}  // namespace

void PlayPauseOrContinue() {
  // The sound is checked only for a song that can be played, and the buttons are adjusted even
  // when nothing was started.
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
  // A stopped song starts from its start; the session's tempo map keeps the step within the song.
  if (!gSession || !MIDIPlayer_Playing()) return;
  // Seconds become microseconds in 64 bits, negative for a step back: -10 gives -10,000,000.
  gSession->SeekBy(seconds * kUsPerSecond);
  AdjustButtons();
}

void SeekToStart() {
  if (!MIDIPlayer_Playing()) return;
  MIDIPlayer_SetTime(0);
  AdjustButtons();
}

void StepKey(int semitones) {
  // The step is relative to the engine's present key, so repeated calls add up.
  MIDIPlayer_SetKey(int16_t(MIDIPlayer_GetKey() + semitones));
  RememberKeyAndTempo();
}

void ResetKey() {
  MIDIPlayer_SetKey(0);
  RememberKeyAndTempo();
}

void StepTempo(int percent) {
  MIDIPlayer_SetTempoScale(int16_t(MIDIPlayer_GetTempoScale() + percent));
  RememberKeyAndTempo();
}

void ResetTempo() {
  MIDIPlayer_SetTempoScale(kTempoScaleNormal);
  RememberKeyAndTempo();
}

void ShowKaraokeWindow() {
  if (gKaraokeDialog) gKaraokeDialog->ShowInFront();
}

void FollowEachActionWith(std::function<void()> update) { gAdjustButtons = std::move(update); }
