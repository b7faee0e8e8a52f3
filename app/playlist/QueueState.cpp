/*
 * Turns a song queue into plain lists of paths and titles with a current index, and rebuilds a
 * queue from them, dropping songs that are gone and shifting the index to match.
 */
#include "app/playlist/QueueState.h"

#include <sys/stat.h>

namespace playlist {

QueueState StateOf(const SongQueue& queue) {
  QueueState state;
  for (size_t i = 0; i < queue.Size(); ++i) {
    state.paths.push_back(queue.At(i).path);
    state.titles.push_back(queue.At(i).title);
  }
  if (const auto current = queue.Current()) state.current = static_cast<int>(*current);
  return state;
}

std::vector<std::string> Restore(const QueueState& state, const std::function<bool(const std::string&)>& isFile,
                                 SongQueue* queue) {
  queue->Clear();
  std::vector<std::string> notes;
  std::vector<QueuedSong> songs;
  int current = -1;
  for (size_t i = 0; i < state.paths.size(); ++i) {
    if (!isFile(state.paths[i])) {
      notes.push_back("\"" + state.paths[i] + "\" is no longer there; left out of the queue");
      continue;
    }
    // Counts kept songs only, so it is taken before the push. With current 2 and songs 0 and 2
    // gone, song 3 sets it to 1; when nothing is left from there on it stays -1.
    if (current < 0 && state.current >= 0 && i >= static_cast<size_t>(state.current)) {
      current = static_cast<int>(songs.size());
    }
    songs.emplace_back(state.paths[i], i < state.titles.size() ? state.titles[i] : std::string());
  }
  queue->Append(std::move(songs));
  if (current >= 0) queue->SetCurrent(static_cast<size_t>(current));
  return notes;
}

bool IsRegularFile(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace playlist
