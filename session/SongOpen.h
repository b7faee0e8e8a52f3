#pragma once
// Reading a song to play, with the reasons every front end gives when a file
// cannot be played, and preparing it to be played.
#include <memory>
#include <optional>
#include <string>

#include "engine/ChaseIndex.h"
#include "song/IndSong.h"
#include "song/TempoMap.h"

struct OpenedSong {
  std::unique_ptr<IndSong> song;  // nil when the file cannot be played
  std::string error;              // then what the user is told
};

/// Reads and builds path as the player does. Refused, with the player's
/// sentence (LoadMessages): a file that cannot be opened (missing, a directory,
/// a named pipe, no permission, an error raised while reading or building), one
/// that is not a MIDI file, and one whose time division cannot be timed.
OpenedSong OpenSongToPlay(const char* path);

/// A song with what playing it needs made beside it: the engine's chase index
/// and the session's tempo map, the walks through all of its events. Prepared on
/// the thread that read it, the song is installed without them.
struct PreparedSong {
  std::unique_ptr<IndSong> song;      // nil: nothing prepared
  std::unique_ptr<ChaseIndex> chase;  // of song
  std::optional<TempoMap> times;      // of song
};

/// Makes song's chase index and tempo map; the song keeps its address. Any thread.
PreparedSong PrepareSong(std::unique_ptr<IndSong> song);
