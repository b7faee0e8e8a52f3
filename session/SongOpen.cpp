/*
 * Turns a path into a song or a sentence for the user, and builds from a song's events what
 * playing it needs.
 */
#include "session/SongOpen.h"

#include <exception>

#include "songload/LoadMessages.h"
#include "songload/SongLoader.h"

OpenedSong OpenSongToPlay(const char* path) {
  SongLoadResult loaded;
  try {
    loaded = LoadSongFromFile(path);
  } catch (const std::exception& e) {
    return {nullptr, LoadErrorMessage(path, e)};
  }
  std::string problem = LoadProblemMessage(path, loaded);
  if (!problem.empty()) return {nullptr, std::move(problem)};
  return {std::move(loaded.song), {}};
}

PreparedSong PrepareSong(std::unique_ptr<IndSong> song) {
  PreparedSong prepared;
  if (song) {
    prepared.chase = std::make_unique<ChaseIndex>(*song);
    prepared.times.emplace(*song);
  }
  // Moved last: the index and the map above are built through song, which is nil after the move.
  prepared.song = std::move(song);
  return prepared;
}
