#pragma once
// Opening a song: the one road from a file name to a playing song, for the
// Open dialog, dropped files and the command line.

/// Reads path (used unchanged) into a new song, releases the previous song,
/// shows path on line 103, prepares the lyrics, installs the new song and plays
/// it from its start. When the file cannot be opened, reading raises an error,
/// it is not a MIDI file or its time division cannot be timed, the previous
/// song plays on untouched, with its title, path and the recent songs as they
/// were. Every failure is told to the user, naming the file; nothing is
/// thrown. User-interface thread only.
void StartWithFile(const char* path);
