#pragma once
// Opening a song: the one road from a file name to a playing song, for the
// Open dialog, dropped files, the command line and the song queue. Reading
// and installing are separate steps so that reading can run off the
// user-interface thread.
#include <memory>

#include <QString>

#include "song/IndSong.h"

/// A song read from a file and found playable, or why it cannot be played.
struct SongToPlay {
  std::unique_ptr<IndSong> song;  // nil when it cannot be played
  QString whyNot;                 // then the sentence the user is told, naming the file
};

/// Reads and builds path (used unchanged) as the player does, and checks that
/// it can be played: missing, unreadable, not a MIDI file, a time division
/// that cannot be timed, or an error raised while reading are refused. Touches
/// nothing of the player: any thread.
SongToPlay ReadSongToPlay(const char* path);

/// Releases the previous song, shows path on line 103, prepares the lyrics
/// (the karaoke window shows the new song's start) and installs song, not yet
/// playing, the buttons brought up to date. False, with the sentence in whyNot, when an error is raised on
/// the way: no song is then installed. User-interface thread only.
bool InstallSong(const char* path, std::unique_ptr<IndSong> song, QString* whyNot);

/// Plays the installed song from its start (choosing the output again when it
/// was lost). User-interface thread only.
void PlayInstalledSong();

/// Reads path, installs it and plays it from its start. When the file cannot
/// be played, the previous song plays on untouched, with its title, path and
/// the recent songs as they were. Every failure is told to the user, naming
/// the file; nothing is thrown. User-interface thread only.
void StartWithFile(const char* path);
