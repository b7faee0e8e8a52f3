/*
 * Loads a song and turns each way it can be unplayable into a sentence for the user. The result
 * holds either a song and an empty error, or no song and the reason.
 */
#include "tools/vyrplay/SongOpen.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "platform/VyrError.h"
#include "song/SongLoader.h"
#include "song/TempoMap.h"

namespace {

std::string Quoted(const char* path) { return "\"" + std::string(path) + "\""; }

OpenedSong Refused(std::string error) { return {nullptr, std::move(error)}; }

}  // namespace

OpenedSong OpenSongToPlay(const char* path) {
  const std::string cannotOpen = Quoted(path) + " cannot be opened: ";
  SongLoadResult loaded;
  try {
    loaded = LoadSongFromFile(path);
  } catch (const VyrError& e) {
    // Code -1 alone does not prove a long path, so the length is checked too.
    if (e.Code() == -1 && std::strlen(path) > 255)
      return Refused(cannotOpen + "the path is longer than 255 characters.");
    return Refused(cannotOpen + "error " + e.what() + ".");
  }
  if (!loaded.opened) return Refused(cannotOpen + std::strerror(loaded.openErrno) + ".");
  struct stat st;
  // A directory opens read-only like a file, and its read fails.
  if (::stat(path, &st) == 0 && S_ISDIR(st.st_mode)) return Refused(cannotOpen + std::strerror(EISDIR) + ".");
  // Asked after the directory test, so that a directory is reported as one.
  if (loaded.readResult == kSmfErrNotMidi) return Refused(Quoted(path) + " is not a MIDI file.");
  if (!tempo::IsUsableDivision(loaded.song->GetDivision()))
    return Refused(Quoted(path) + " cannot be played: its time division is zero, so no note can be timed.");
  return {std::move(loaded.song), {}};
}
