#pragma once
// Reading a song to play, with the reasons every front end gives when a file
// cannot be played.
#include <memory>
#include <string>

#include "song/IndSong.h"

struct OpenedSong {
  std::unique_ptr<IndSong> song;  // nil when the file cannot be played
  std::string error;              // then what the user is told
};

/// Reads and builds path as the player does. Refused, with the player's
/// sentence (LoadMessages): a file that cannot be opened (missing, a directory,
/// a named pipe, no permission, an error raised while reading or building), one
/// that is not a MIDI file, and one whose time division cannot be timed.
OpenedSong OpenSongToPlay(const char* path);
