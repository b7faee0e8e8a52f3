/*
 * Turns key presses and button clicks into calls on gSession. Playback actions then run the stored
 * button update, while key and tempo changes are followed by RememberKeyAndTempo. Without a
 * session nothing is played or changed.
 */
#include "app/library/SongMemory.h"
#include "app/mainwindow/PlayerActions.h"

#include "app/karaokewindow/KaraokeDialog.h"
#include "app/sound/SoundLoader.h"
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
  if (!gSession) return;
  // Playing() holds while paused too, so a paused song is continued here, not started over.
  if (gSession->Playing())
    gSession->PauseOrContinue();
  else if (gSession->SongPlayable() && SoundReadyToPlay())
    gSession->Start();
  AdjustButtons();
}

void StopPlayback() {
  if (gSession) gSession->Stop();
  AdjustButtons();
}

void SeekBySeconds(int seconds) {
  // A stopped song starts from its start; the session's tempo map keeps the step within the song.
  if (!gSession || !gSession->Playing()) return;
  // The constant is 64-bit, so the product is as well: -5 seconds becomes -5,000,000.
  gSession->SeekBy(seconds * kUsPerSecond);
  AdjustButtons();
}

void SeekToStart() {
  if (!gSession || !gSession->Playing()) return;
  gSession->SeekTo(0);
  AdjustButtons();
}

void StepKey(int semitones) {
  if (!gSession) return;
  // Steps from the key held now, so repeated presses add up: +2 and a step of -1 ask for +1.
  gSession->SetKey(int16_t(gSession->Key() + semitones));
  RememberKeyAndTempo();
}

void ResetKey() {
  if (!gSession) return;
  gSession->SetKey(0);
  RememberKeyAndTempo();
}

void StepTempo(int percent) {
  if (!gSession) return;
  gSession->SetTempoScale(int16_t(gSession->TempoScale() + percent));
  RememberKeyAndTempo();
}

void ResetTempo() {
  if (!gSession) return;
  gSession->SetTempoScale(kTempoScaleNormal);
  RememberKeyAndTempo();
}

void ShowKaraokeWindow() {
  if (gKaraokeDialog) gKaraokeDialog->ShowInFront();
}

void FollowEachActionWith(std::function<void()> update) { gAdjustButtons = std::move(update); }
