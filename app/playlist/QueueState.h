#pragma once
// What of the queue is kept between runs: its songs and the place in it. The
// shell stores it in settings keys of its own; this is the part without Qt.
#include <functional>
#include <string>
#include <vector>

#include "app/playlist/SongQueue.h"

namespace playlist {

struct QueueState {
  std::vector<std::string> paths;
  int current = -1;                 ///< index into paths; -1 for none
  std::vector<std::string> titles;  ///< the playlists' titles beside paths (UTF-8, empty for none); may be short
};

QueueState StateOf(const SongQueue& queue);

/// Fills `queue` (emptied first) from a stored state, leaving out the songs
/// `isFile` no longer finds, each with a note. The current song is the stored
/// one, or the first that followed it when it is gone. Returns the notes.
std::vector<std::string> Restore(const QueueState& state, const std::function<bool(const std::string&)>& isFile,
                                 SongQueue* queue);

/// True for a regular file (the default test of Restore).
bool IsRegularFile(const std::string& path);

}  // namespace playlist
