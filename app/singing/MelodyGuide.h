#pragma once
// The guide: the song's melody channel heard or not (key G, the main window's
// Guide button), remembered per song in the library. The guide is the melody
// channel's own Mute in the engine, so the Channels window's Mute box on that
// channel and the guide are one switch, whichever turns it; the guide never
// touches Solo (while other channels are soloed the melody stays silent, as
// every channel left out of a solo does). Also keeps the melody found for the
// karaoke window's note bars.
#include <functional>
#include <optional>
#include <vector>

#include <QString>

#include "melody/MelodyFinder.h"

class IndSong;
class MainDialog;

/// The melody of the song being opened and its notes and words, found again.
/// Runs on the thread that opens songs, before the song reaches the engine.
void FindMelodyOf(const IndSong& song);
/// Called on the user-interface thread after FindMelodyOf: the note bars
/// draw the new melody. Set by the shell.
void OnMelodyFound(std::function<void()> found);
/// The song is in the engine (its channels at their defaults): mutes the
/// melody when the guide was last off for path (as shown).
void UseGuideRememberedFor(const QString& path);
/// Turns the melody channel off or on and remembers it for the song; says so
/// briefly on host's line (the main window's) when the song has no melody.
void ToggleGuide(MainDialog* host);
/// The melody of the current song; none without words or a match.
std::optional<MelodyChoice> SongMelody();
/// True when the song has a melody and it is heard (not muted).
bool GuideOn();
/// The melody's notes and the song's sung syllables (empty without a melody).
const std::vector<MelodyNote>& SongMelodyNotes();
const SungWords& SongSungWords();

/// What G says for a song without a melody.
inline constexpr const char* kNoMelodyLine = "This song has no melody to guide with.";
