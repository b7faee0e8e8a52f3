#pragma once
// Opening a song: the one road from a file name to a playing song, for the
// Open dialog, dropped files and the command line.
#include <functional>

#include <QString>

/// Reads path (used unchanged) into a new song, releases the previous song,
/// shows path on line 103, prepares the lyrics, installs the new song and plays
/// it from its start. When the file cannot be opened, reading raises an error,
/// it is not a MIDI file or its time division cannot be timed, the previous
/// song plays on untouched, with its title, path and the recent songs as they
/// were. Every failure is told to the user, naming the file; nothing is
/// thrown. User-interface thread only.
void StartWithFile(const char* path);

/// What the windows show of the song opened, given by the shell at start-up
/// (none before: nothing is shown).
struct SongViews {
  std::function<void(const QString& path)> path;            // line 103
  std::function<void(const QString& title)> karaokeTitle;  // before the song starts
  std::function<void(const QString& title)> songTitle;     // the main window's, once it plays
  std::function<void()> buttons;                           // the transport buttons brought up to date
};
void ShowOpenedSongsIn(SongViews views);
