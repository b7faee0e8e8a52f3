#pragma once
// What the keyboard and the singer's controls do, one function each, so that
// a key and the button beside it act alike. Run on the user-interface thread;
// each brings the transport buttons up to date.
#include <functional>

/// Plays the song when it is not playing, else pauses or continues.
void PlayPauseOrContinue();
/// Stops playback.
void StopPlayback();
/// Moves playback by seconds of the song's own time (either way), within the song.
void SeekBySeconds(int seconds);
/// Back to the song's start.
void SeekToStart();
/// The key one step up (+1) or down (-1), within its range.
void StepKey(int semitones);
/// The key back to 0.
void ResetKey();
/// The tempo up or down by percent, within its range.
void StepTempo(int percent);
/// The tempo back to 100 %.
void ResetTempo();
/// The karaoke window shown in front.
void ShowKaraokeWindow();

/// What brings the transport buttons up to date after each action (the main
/// window's AdjustButtons, given at start-up); none before.
void FollowEachActionWith(std::function<void()> update);

/// How far the tempo keys and buttons move it, in percent.
constexpr int kTempoStep = 5;
/// How far the seek keys move playback, in seconds.
constexpr int kSeekStepSeconds = 5;
