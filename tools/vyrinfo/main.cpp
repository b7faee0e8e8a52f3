// vyrinfo FILE: loads a song exactly as the player does (without playing it) and
// prints what the loader made of it as one JSON object. vyrinfo --timeline FILE:
// plays it through the engine on a virtual clock and prints what the output
// device receives, with the times; --key and --tempo set the player's controls.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/MIDIPlayerEngine.h"
#include "platform/VyrError.h"
#include "songload/LoadMessages.h"
#include "songload/SongLoader.h"
#include "tools/vyrinfo/SongReport.h"
#include "tools/vyrinfo/Timeline.h"

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUnopenable = 2;

constexpr const char* kUsage =
    "usage: vyrinfo FILE\n"
    "       vyrinfo --timeline [--key N] [--tempo PERCENT] FILE\n"
    "       vyrinfo --help\n"
    "\n"
    "Reads and builds FILE (a Standard MIDI File or karaoke file) as the player\n"
    "does, without playing it, and prints one JSON object: read_result, build_ok,\n"
    "error, format, division, tempo, time_signature, last_date, tracks, karaoke,\n"
    "lyrics, titles, title_text, encoding, shown_titles, melody.\n"
    "Text is given byte for byte, each byte read as a Latin-1 character;\n"
    "shown_titles are the titles as the windows show them, decoded in encoding.\n"
    "\n"
    "With --timeline, plays FILE through the player's engine on a virtual clock\n"
    "(no waiting) and prints {\"division\", \"events\", \"end_us\"}: every message\n"
    "the output device receives from Play to the song's end, as [time_us, \"9C 3C 64\"]\n"
    "with the microseconds from Play at which the engine sends it, and the time\n"
    "of the song's last event. --key N transposes by N semitones (-12 to 12, the\n"
    "drum channel kept), --tempo PERCENT plays at that share of the song's tempo\n"
    "(25 to 400), as the player's Key and Tempo controls do.\n"
    "\n"
    "Exit status: 0 when the file was examined (whatever it holds; an error\n"
    "raised while loading it is also told in words on standard error), 2 when\n"
    "it cannot be opened (missing, a directory, a named pipe, no permission).\n";

/// A whole decimal integer within [low, high] from text; false otherwise.
bool ParseBounded(const char* text, long low, long high, int16_t* out) {
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || value < low || value > high) return false;
  *out = static_cast<int16_t>(value);
  return true;
}

/// The arguments of --timeline after the option itself: the controls, then
/// the file. False for anything else.
bool ParseTimelineArgs(int argc, char** argv, PlaybackControls* controls, const char** path) {
  int i = 2;
  for (; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--key") == 0) {
      if (!ParseBounded(argv[i + 1], kKeyMin, kKeyMax, &controls->key)) return false;
    } else if (std::strcmp(argv[i], "--tempo") == 0) {
      if (!ParseBounded(argv[i + 1], kTempoScaleMin, kTempoScaleMax, &controls->tempoPercent)) return false;
    } else {
      break;
    }
  }
  if (i != argc - 1) return false;
  *path = argv[i];
  return true;
}

/// A line on standard error, in the player's words.
void Tell(const std::string& message) { std::fprintf(stderr, "vyrinfo: %s\n", message.c_str()); }

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::fputs(kUsage, stdout);
    return kExitOk;
  }
  const bool timeline = argc >= 3 && std::strcmp(argv[1], "--timeline") == 0;
  PlaybackControls controls;
  const char* path = argv[argc - 1];
  if (timeline ? !ParseTimelineArgs(argc, argv, &controls, &path) : argc != 2) {
    std::fputs(kUsage, stderr);
    return kExitUnopenable;
  }

  // The load keeps what it did before a raised error, so the report can say both.
  SongLoadResult loaded;
  LoadOutcome outcome;
  try {
    LoadSongFromFileInto(path, &loaded);
  } catch (const VyrError& e) {
    outcome.raisedCode = e.Code();
    Tell(LoadErrorMessage(path, e));  // the report still describes the song as far as it was built
  }
  if (!loaded.opened) {
    Tell(CannotOpenMessage(path, OpenErrorReason(loaded.openErrno)));
    return kExitUnopenable;
  }
  outcome.readResult = loaded.readResult;
  outcome.built = loaded.built;
  const IndSong noSong;
  const IndSong& song = loaded.song ? *loaded.song : noSong;

  try {
    JsonWriter w;
    if (timeline)  // a song whose load raised an error is not played, as in the player
      WriteTimeline(w, outcome.raisedCode ? nullptr : loaded.song.get(), controls);
    else
      WriteSongReport(w, song, outcome);
    std::fwrite(w.Text().data(), 1, w.Text().size(), stdout);
    std::fputc('\n', stdout);
  } catch (const VyrError& e) {
    std::fprintf(stderr, "vyrinfo: %s: cannot describe the song (error %s)\n", path, e.what());
    return kExitFailure;
  }
  return kExitOk;
}
