#pragma once
// What of the queue is kept between runs: its songs and the place in it. The
// shell stores it in settings keys of its own; this is the part without Qt.
#include <functional>
#include <string>
#include <vector>

#include "playlist/SongQueue.h"

namespace playlist {

struct QueueState {
  std::vector<std::string> paths;
  int current = -1;                 ///< index into paths; -1 for none
  std::vector<std::string> titles;  ///< the playlists' titles beside paths (UTF-8, empty for none); may be short
  std::vector<std::string> singers; ///< who sings each song (UTF-8, empty for none); may be short
};

QueueState StateOf(const SongQueue& queue);

/// What keeps a stored path out of the queue, worded to follow the quoted
/// path ("is no longer there"), or "" for a song file to keep.
using SongFileCheck = std::function<std::string(const std::string& path)>;

/// Fills `queue` (emptied first) from a stored state, leaving out the songs
/// `check` refuses, each with a note. The current song is the stored one, or
/// the first that followed it when it is left out. Returns the notes.
std::vector<std::string> Restore(const QueueState& state, const SongFileCheck& check, SongQueue* queue);

/// The default check of Restore: "" for a regular file; "is no longer there"
/// when nothing is at path; "is not a file (a folder)", "(a device)", "(a
/// named pipe)", "(a socket)" for what is there instead.
std::string WhyNotASongFile(const std::string& path);

}  // namespace playlist
