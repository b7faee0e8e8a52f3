/*
 * Copies a SongQueue into parallel vectors and rebuilds a queue from them. Restore puts each
 * stored path through the caller's check and collects the accepted songs. It appends them in one
 * call and only then sets the current song, since SetCurrent needs an index that already exists.
 */
#include "playlist/QueueState.h"

#include <sys/stat.h>

namespace playlist {

QueueState StateOf(const SongQueue& queue) {
  QueueState state;
  for (size_t i = 0; i < queue.Size(); ++i) {
    state.paths.push_back(queue.At(i).path);
    state.titles.push_back(queue.At(i).title);
    state.singers.push_back(queue.At(i).singer);
  }
  if (const auto current = queue.Current()) state.current = static_cast<int>(*current);
  return state;
}

std::vector<std::string> Restore(const QueueState& state, const SongFileCheck& check, SongQueue* queue) {
  queue->Clear();
  std::vector<std::string> notes;
  std::vector<QueuedSong> songs;
  int current = -1;
  for (size_t i = 0; i < state.paths.size(); ++i) {
    if (const std::string why = check(state.paths[i]); !why.empty()) {
      notes.push_back("\"" + state.paths[i] + "\" " + why + "; left out of the queue");
      continue;
    }
    // Refused songs shift the indexes. With four paths, current 2 and path 2 refused, path 3
    // arrives when songs holds two, so current becomes 2. If everything from the stored place on
    // is refused, none is current.
    if (current < 0 && state.current >= 0 && i >= static_cast<size_t>(state.current)) {
      current = static_cast<int>(songs.size());
    }
    songs.emplace_back(state.paths[i], i < state.titles.size() ? state.titles[i] : std::string());
    if (i < state.singers.size()) songs.back().singer = state.singers[i];
  }
  queue->Append(std::move(songs));
  if (current >= 0) queue->SetCurrent(static_cast<size_t>(current));
  return notes;
}

std::string WhyNotASongFile(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return "is no longer there";
  if (S_ISREG(info.st_mode)) return {};
  if (S_ISDIR(info.st_mode)) return "is not a file (a folder)";
  if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) return "is not a file (a device)";
  if (S_ISFIFO(info.st_mode)) return "is not a file (a named pipe)";
  if (S_ISSOCK(info.st_mode)) return "is not a file (a socket)";
  return "is not a file";
}

}  // namespace playlist
