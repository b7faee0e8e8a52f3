#pragma once
// Scoring the singer in the window player: the checkable "Score my singing"
// entry of the lyrics' menu (off by default, remembered under the settings key
// "karaokeScoring") opens the player's own JACK input port "voice"
// (scoring/live/JackVoiceInput.h); each song with a melody is scored from the
// moment it starts playing, each moment of the voice timed by the song's
// position when it was sung (so a pause or a seek keeps it on its notes), the
// capture latency JACK reports for the port taken back. Without a JACK server the user is told so and the entry unticks.
#include <optional>

#include "scoring/SongScore.h"

class QAction;
class QWidget;

/// The entry, made once with owner (the karaoke window) as its parent; the
/// voice opened at once when it was left on.
QAction* InstallVoiceScoring(QWidget* owner);
/// A new song was opened (its melody found or none): its scoring starts when it plays.
void ScoreNewSong();
/// True while the voice is open and a song is scored.
bool ScoringSong();
/// The voice's last frame heard while the song played, at its song time; none
/// before, or when not scoring.
std::optional<VoiceFrame> VoiceSungNow();
/// The current song's score so far; none when not scoring.
std::optional<SongScore> VoiceScoreNow();
/// The voice closed (at shutdown).
void CloseVoiceScoring();

/// What the user is told when no JACK server runs.
inline constexpr const char* kScoringNeedsJack = "Scoring your singing needs a JACK server running (%1).";
