#pragma once
// Where the song queue meets the player session: reading a song, installing
// it, starting it, hearing it stopped and hearing it end by itself. The queue
// asks nothing else of the player.
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <string>

#include <QString>

#include "lyrics/LyricsEncoding.h"
#include "session/PlayerSession.h"
#include "session/SongOpen.h"

class QObject;

/// A song read from a file, found playable and prepared, or why it cannot be played.
struct SongToPlay {
  PreparedSong prepared;  // its song nil when it cannot be played
  QString whyNot;         // then the sentence the user is told, naming the file
};

namespace queuesession {

/// Reads, checks and prepares a song to play as the session does; any thread.
/// Every walk through the song's events happens here, none in Install.
SongToPlay Read(const std::string& path);
/// The session's song in place of the playing one, not started: the karaoke
/// window shows its start (a karaoke song's titles), the main window its path.
/// False with the sentence in whyNot when that fails. User-interface thread.
bool Install(const std::string& path, PreparedSong prepared, QString* whyNot);
/// Plays the installed song from its start once the sound is ready (at once,
/// or when the output loading is installed). User-interface thread.
void Play();
/// True while a song is playing or paused.
bool Active();
/// The playing song's time left at its tempo, in milliseconds; none without a song.
std::optional<int64_t> MsLeft();
/// The key shift (semitones) and tempo (percent) the song plays at, and setting them.
std::pair<int, int> KeyAndTempo();
void SetKeyAndTempo(int key, int tempo);

/// What the queue's list shows of a song: its display title and length, or
/// why it cannot be played. Any thread.
struct SongFacts {
  QString whyNot;         // empty when the song can be played
  QString karaokeTitle;   // its first karaoke title; empty when it has none
  int seconds = -1;
  int64_t lengthMs = -1;  // exact, for the start times
  QString artist;         // as the library would list it; empty when nothing names one
};
/// Any thread: chosen is the user's choice of encoding for the song, looked
/// up beforehand on the user-interface thread, which alone uses the song
/// memory's database connection.
SongFacts ReadFacts(const std::string& path, std::optional<TextEncoding> chosen);

/// The queue's stop listener (PlayerSession::AddStopListener): a song's own
/// end calls onEnd, every other stop onStop with its reason. A stop made
/// during a call of the user-interface thread (the user's, a new song's) is
/// told at once, so that the queue knows a stop it made itself; the
/// background thread's (a song's end, a lost output) are posted to context's thread.
std::function<void(StopReason)> StopHook(QObject* context, std::function<void()> onEnd,
                                         std::function<void(StopReason)> onStop);

}  // namespace queuesession
