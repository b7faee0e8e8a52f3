#pragma once
// The output is opened on a loading thread of its own, so that nothing waits
// for a SoundFont: the windows come up at once, a song opens meanwhile, and
// Play pressed before the first output is ready starts as soon as it is. A
// change of sound while a song plays keeps the old output until the new one
// is ready, then switches: the old output is silenced (the engine's stop),
// the new one installed, and the song continues from where it was (paused
// when it was paused). An output that cannot be opened is told in words, and
// the one playing stays. docs/threads.md has the loading thread.
#include <functional>

#include <QString>

#include "output/OutputChoice.h"

class PathLine;

/// What line 103 shows while an output is being opened.
inline const QString kLoadingSoundText = QStringLiteral("(Loading sound ...)");

/// Where the loading shows: the output line (line 103; null while there is
/// none) and the buttons' update. Given at start-up, before the first LoadSound.
void ShowSoundIn(std::function<PathLine*()> line, std::function<void()> buttons);
/// Opens the output for request on the loading thread; the user-interface
/// thread installs it once ready. While another request loads, request
/// waits for it (only the latest waiting request is kept). remember: the
/// request is stored (SoundChoice) once installed. User-interface thread only,
/// as are the functions below.
void LoadSound(const SoundRequest& request, bool remember);
/// LoadSound of the stored choice (SoundChoice), as start-up does.
void LoadStoredSound();
/// Whether an output is being opened.
bool SoundLoading();
/// Whether an output is installed; false until the first is ready.
bool SoundInstalled();
/// The request of the installed output (the default before any).
const SoundRequest& InstalledSound();
/// Before playing: true when the output is there to play on. While the first
/// output loads (or one loads to replace a lost one), Play is remembered (the
/// line says kLoadingSoundText) and false is returned: the song starts once
/// the output is installed. Otherwise as ReopenLostOutput.
bool SoundReadyToPlay();
/// Called (on this thread) after each output installed or refused; one at a
/// time, replaced by the next; empty to end.
void WatchSoundChanges(std::function<void()> changed);
/// At shutdown, before the engine is cleaned up: waits for a load in
/// progress and deletes what it made. Nothing is installed after it.
void EndSoundLoading();
/// Whether start-up found no output at all (told to the user, the program
/// then ends with code 1).
bool NoSoundAtStart();
