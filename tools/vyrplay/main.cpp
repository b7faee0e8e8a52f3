// vyrplay FILE...: plays songs in the terminal with their lyrics, through the
// same output as the window player. vyrplay --render OUT FILE: renders a song
// to a sound file. vyrplay --scan and --find: the song library.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "playlist/M3u.h"
#include "engine/MIDIPlayerEngine.h"
#include "library/LibraryLoudness.h"
#include "library/LibraryPaths.h"
#include "output/MIDIDevice.h"
#include "output/OutputChoice.h"
#include "output/SoundFonts.h"
#include "plugin_qt/SoundFontChoice.h"
#include "platform/VyrError.h"
#include "tools/vyrplay/ChosenSound.h"
#include "tools/vyrplay/LibraryCommands.h"
#include "tools/vyrplay/LyricsExport.h"
#include "tools/vyrplay/QuietStderr.h"
#include "tools/vyrplay/RenderCommand.h"
#include "tools/vyrplay/ScoreCommand.h"
#include "tools/vyrplay/SoundFileSink.h"
#include "tools/vyrplay/TerminalPlayer.h"
#include "tools/vyrplay/TimedLyrics.h"
#ifdef VYR_WITH_VIDEO
#include "tools/vyrplay/video/VideoEncoder.h"
#include "tools/vyrplay/video/VideoRender.h"
#endif

namespace {

constexpr int kExitOk = 0;
constexpr int kExitNotPlayed = 1;
constexpr int kExitUsage = 2;
constexpr int kExitInterrupted = 130;  // 128 + SIGINT, as shells report it

constexpr const char* kUsage =
    "usage: vyrplay FILE...\n"
    "       vyrplay --render OUT.wav|OUT.flac|OUT.ogg [--normalize] [--full-length] [--loudness LUFS|off] FILE\n"
    "       vyrplay --render OUT.mp4|OUT.mkv|OUT.webm [--size WxH] [--fps 30|60] FILE\n"
    "       vyrplay --lyrics FILE\n"
    "       vyrplay --export OUT.lrc|OUT.ass|OUT.txt [--key N] [--tempo PERCENT] [--audio] FILE\n"
    "       vyrplay --score VOICE.wav [--key N] [--latency MS] FILE\n"
    "       vyrplay --output\n"
    "       vyrplay --scan DIR...\n"
    "       vyrplay --find [--json] [--play] WORDS...\n"
    "       vyrplay --help\n"
    "Playing and rendering take --volume PERCENT, --loudness LUFS|off and\n"
    "--soundfont SF2; playing takes --port NAME instead of --soundfont, and\n"
    "--guide on|off.\n"
    "\n"
    "Plays each FILE (a Standard MIDI File or karaoke file) in turn through the\n"
    "synthesizer plug-in, else the MIDI port, as the window player does, and shows\n"
    "its titles and lyrics: on a terminal the line being sung, its sung part in\n"
    "colour, the next line and a position bar; elsewhere each line with its time.\n"
    "A FILE ending in .m3u or .m3u8 is a playlist: its songs play in its order.\n"
    "Keys: Space pause/continue, Left/Right seek 5 s, q quit. Ctrl+C stops.\n"
    "--guide off plays without the melody (the channel that carries the words).\n"
    "--volume sets the loudness, 0 to 100 % of the amplitude at full volume\n"
    "(the default), as the window player's volume does.\n"
    "--render writes the whole song to a sound file instead, faster than real\n"
    "time, through the plug-in's synthesizer and SoundFont, its peaks limited to\n"
    "-1 dBFS; with --normalize, scaled as a whole to a peak of -1 dBFS instead.\n"
    "A render that would last more than 3 hours (most likely a damaged song)\n"
    "starts only with --full-length; one that would not fit in OUT's folder\n"
    "does not start. Renders stop at 24 hours.\n"
    "--loudness LUFS brings each song to that integrated loudness (EBU R128;\n"
    "-18 unless given, -40 to -6) before the volume and the limiter; --loudness\n"
    "off keeps the file's own level. Played, a song not measured before starts\n"
    "6 dB down and glides to its level once measured (kept in the song library).\n"
    "A video (.mp4, .mkv: H.264 and AAC; .webm: VP9 and Opus) shows the\n"
    "karaoke window's screens over the render, each syllable lit at its time,\n"
    "1280x720 at 30 frames a second unless --size and --fps say otherwise.\n"
    "--lyrics prints the titles and each line of the lyrics with the time it is\n"
    "sung, at once, without playing.\n"
    "--export writes the words with the time of each syllable: enhanced LRC,\n"
    "ASS karaoke subtitles or an UltraStar song (its notes from the melody);\n"
    "--key N (-12 to 12) and --tempo PERCENT (25 to 400) export as the Key and\n"
    "Tempo controls play; --audio also renders the song beside an UltraStar\n"
    "file (OUT.ogg), named in it.\n"
    "--score prints how well the recording VOICE.wav (any rate, mono or stereo)\n"
    "follows the melody of FILE: a score from 0 to 100 for each line and, last,\n"
    "\"score N/100\" for the song; --key N when it was sung with the Key control\n"
    "at N, --latency MS to take back how late the recording is; status 1 when\n"
    "the song has no words or no melody, or VOICE cannot be read.\n"
    "--encoding NAME, before the files, --lyrics or --export, reads the lyrics and titles\n"
    "in NAME (an iconv name such as WINDOWS-1251, KOI8-R, SHIFT_JIS, UTF-8)\n"
    "instead of the encoding detected.\n"
    "--output says which output would be used.\n"
    "--scan adds each DIR to the song library and scans it (again, only the\n"
    "files that changed), with a summary: songs, with words, skipped, time.\n"
    "--find prints the library's songs whose title, artist, words or file name\n"
    "hold every word given (each a prefix), best first, one per line: title,\n"
    "artist, length and path, tab-separated; with --json one JSON object per\n"
    "line; with --play it plays the first. The library is kept in\n"
    "$XDG_DATA_HOME/vyrplayer/library.db (~/.local/share/vyrplayer/library.db).\n"
    "--soundfont SF2, given with any of these, plays (or renders) with that\n"
    "SoundFont instead of the first General MIDI SoundFont installed.\n"
    "--port NAME plays (or with --output, would play) through the MIDI output\n"
    "port NAME (ALSA sequencer or JACK, as the window player's Sound dialog\n"
    "lists them) instead of the synthesizer.\n"
    "\n"
    "Exit status: 0 when every song played (or was rendered), 1 when one could\n"
    "not be played, there is no output or it went away while playing (no\n"
    "SoundFont, or the sound file cannot be written, for --render), 2 on bad\n"
    "usage, 130 when stopped by a signal. --find: 0 when something was found, 1\n"
    "when nothing was; --scan: 1 when a DIR is no folder or the library cannot\n"
    "be written.\n";

// Prints the help and hands status back, so that a caller can return the call itself. Help that
// was asked for goes to standard output, where it can be piped; after a mistake it goes to
// standard error and leaves the output clear.
int Usage(int status) {
  std::fputs(kUsage, status == kExitOk ? stdout : stderr);
  return status;
}

// Colours need both a terminal on standard output and a TERM that is set and not "dumb". A pipe or
// a file therefore gets plain lines, even when the keys still come from a terminal.
TermKar::Style TerminalStyle() {
  const char* term = std::getenv("TERM");
  const bool dumb = !term || std::strcmp(term, "dumb") == 0;
  return isatty(STDOUT_FILENO) && !dumb ? TermKar::Style::kAnsi : TermKar::Style::kPlain;
}

// The files given with each playlist among them replaced by its songs; a
// playlist line that names no song to play is told and counts as a song not played.
std::vector<std::string> SongsOf(const std::vector<const char*>& files, int* status) {
  std::vector<std::string> songs;
  for (const char* file : files) {
    if (!playlist::IsPlaylistPath(file)) {
      songs.emplace_back(file);
      continue;
    }
    const playlist::ReadResult read = playlist::ReadM3u(file);
    for (const std::string& note : read.notes) std::fprintf(stderr, "vyrplay: %s, %s\n", file, note.c_str());
    // Lowers the result without stopping: the entries that could be read are still added below and
    // play. The status is never set back to 0 here, so a later playlist without notes does not
    // hide an earlier one with some.
    if (!read.notes.empty()) *status = kExitNotPlayed;
    for (const playlist::Entry& entry : read.entries) songs.push_back(entry.path);
  }
  return songs;
}

// Plays the files in order on one player and sums them up in one exit status. A refused song sets
// the status to 1 and the next one still plays: with A refused and B played the result is 1, and
// pressing q during B also gives 1, where it would give 0 had A played. Of options, only the
// loudness fields are used here; the caller must set the volume itself.
int PlayAll(const std::vector<const char*>& files, const std::optional<TextEncoding>& encoding,
            const RenderOptions& options, bool guide = true) {
  TerminalInput input;  // raw keys and stop signals first: Ctrl+C while starting stops cleanly too
  int status = kExitOk;
  const std::vector<std::string> paths = SongsOf(files, &status);
  try {
    TerminalPlayer player(TerminalStyle());
    std::fprintf(stderr, "vyrplay: %s\n", player.OutputLine());
    player.SetEncodingChoice(encoding);
    // Without this the player gets no loudness worker and songs play at the file's own level. A
    // library that cannot be opened does not stop playback: the store is then null, and what is
    // measured is kept nowhere.
    if (options.matchLoudness) {
      LibraryDb::Opened library = LibraryDb::Open(DefaultLibraryPath());
      player.MatchLoudness(options.loudnessLufs,
                           library.db ? std::make_unique<LibraryLoudnessStore>(std::move(library.db)) : nullptr);
    }
    player.SetGuide(guide);
    for (const std::string& path : paths) {
      // Asked before each song, so that a signal that came while the player was starting, or
      // between two songs, does not open another one.
      if (TerminalInput::Interrupted()) return kExitInterrupted;
      switch (player.Play(path.c_str(), input)) {
        case PlayOutcome::kPlayed:
          break;
        case PlayOutcome::kRefused:
          status = kExitNotPlayed;
          break;
        case PlayOutcome::kQuit:
          // q ends the whole list, not just this song, and keeps the status gathered so far.
          return status;
        case PlayOutcome::kInterrupted:
          return kExitInterrupted;
        case PlayOutcome::kOutputLost:
          // The songs left would meet the same lost output, so the list ends here.
          return kExitNotPlayed;
      }
    }
  } catch (const NoOutputError& e) {
    // Making the player throws this when there is no output at all. Other exceptions are not
    // caught here and pass on to the caller.
    std::fprintf(stderr, "vyrplay: The player cannot start: %s\n", e.what());
    return kExitNotPlayed;
  }
  return status;
}

// A song can fail in two ways. A file that cannot be opened comes back as a sentence, before
// anything is printed; an engine error while the song plays comes as an exception, when some lines
// may already be on standard output.
int PrintLyrics(const char* path, const std::optional<TextEncoding>& encoding) {
  try {
    const std::string refused = PrintTimedLyrics(path, stdout, encoding);
    if (!refused.empty()) {
      std::fprintf(stderr, "vyrplay: %s\n", refused.c_str());
      return kExitNotPlayed;
    }
  } catch (const VyrError& e) {
    std::fprintf(stderr, "vyrplay: \"%s\" cannot be played: error %s.\n", path, e.what());
    return kExitNotPlayed;
  }
  return kExitOk;
}

// Really opens the output that playing would choose, to learn the line that describes it, then
// gives the device up unused. The lambda bounds the life of quiet, so that it is gone by the time
// an error is printed below.
int TellOutput() {
  try {
    const OutputChoice output = [] {
      QuietStderr quiet;
      return OpenOutput(ChosenSound());
    }();
    delete output.device;
    std::printf("%s\n", output.line);
    return kExitOk;
  } catch (const NoOutputError& e) {
    std::fprintf(stderr, "vyrplay: The player cannot start: %s\n", e.what());
    return kExitNotPlayed;
  }
}

// The timed words of one song; with audio, an UltraStar file's song rendered
// beside it first, so that the file names only audio that exists.
int ExportSong(const std::string& outPath, const std::vector<const char*>& files,
               const std::optional<TextEncoding>& encoding, ExportOptions options, bool audio, bool volumeGiven) {
  // One file of words comes from one song. A port has no part in it, as an export plays nothing
  // through an output.
  if (files.size() != 1 || !ChosenSound().port.empty()) return Usage(kExitUsage);
  // Checked before any rendering, so that a wrong name costs no time; the look at the format
  // further down also relies on there being one.
  if (!ExportFormatFor(outPath)) {
    std::fprintf(stderr, "vyrplay: %s: the file's name must end in .lrc, .ass or .txt\n", outPath.c_str());
    return kExitUsage;
  }
  options.encoding = encoding;
  if (audio) {
    // The render plays at the song's own key and tempo.
    if (*ExportFormatFor(outPath) != ExportFormat::kUltraStar || options.key != 0 || options.tempoPercent != 100)
      return Usage(kExitUsage);
    // Each of the three extensions allowed is four characters long with its dot, so cutting four
    // leaves the stem: "songs/a.txt" gives "songs/a.ogg".
    const std::string audioPath = outPath.substr(0, outPath.size() - 4) + ".ogg";
    // A failed render ends the export with the render's own status, before the text file is
    // written.
    if (const int status = RenderSongToFile(audioPath, files[0]); status != kExitOk) return status;
    // The name without its folder, as the two files lie side by side. With no slash in the path,
    // rfind gives npos, and npos + 1 wraps to 0, which keeps the whole name.
    options.audioFile = audioPath.substr(audioPath.rfind('/') + 1);
  } else if (volumeGiven) {
    return Usage(kExitUsage);
  }
  return ExportLyricsToFile(outPath, files[0], options);
}

}  // namespace

int main(int argc, char** argv) {
  LeaveAMissingJackServerMissing();
  std::vector<const char*> files;
  bool output = false;
  const char* render = nullptr;
  bool lyrics = false;
  bool scan = false;
  bool find = false;
  bool json = false;
  bool play = false;
  const char* exportPath = nullptr;
  ExportOptions exportOptions;
  // Kept apart from the values, because --key 0 or --tempo 100 leaves them as they were and must
  // still be refused without --export.
  bool controlsGiven = false, audio = false;
  // 0 means not given. --size sets width and height together, so the tests further down look at
  // width alone.
  int width = 0, height = 0, fps = 0;
  RenderOptions renderOptions;
  bool volumeGiven = false;
  bool guide = true;
  bool loudnessGiven = false;
  std::optional<TextEncoding> encoding;
  const char* score = nullptr;
  // Optional rather than 0, so that --latency 0 without --score is still seen and refused.
  std::optional<int32_t> latencyMs;
  // Options are read from left to right and may stand before, between or after the files; of a
  // value given twice the last one counts. What goes together is judged after the loop, except
  // that a bad value ends the program at once.
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Answers at once, whatever follows; a mistake that stands before --help is reported first.
    if (arg == "--help") return Usage(kExitOk);
    if (arg == "--output") {
      output = true;
    } else if (arg == "--lyrics") {
      lyrics = true;
    } else if (arg == "--scan") {
      scan = true;
    } else if (arg == "--find") {
      find = true;
    } else if (arg == "--json") {
      json = true;
    } else if (arg == "--play") {
      play = true;
    } else if (arg == "--encoding") {
      // Steps on to the option's value; reaching argc means that the option came last and has
      // none. The value is taken as it stands, even with a dash in front, which is what lets --key
      // -3 work.
      if (++i == argc) return Usage(kExitUsage);
      encoding = TextEncoding(argv[i]);
      if (!encoding->Known()) {
        std::fprintf(stderr, "vyrplay: %s is not an encoding this system can read\n", argv[i]);
        return Usage(kExitUsage);
      }
    } else if (arg == "--export") {
      if (++i == argc) return Usage(kExitUsage);
      exportPath = argv[i];
    } else if (arg == "--key" || arg == "--tempo") {
      if (++i == argc) return Usage(kExitUsage);
      char* end = nullptr;
      const long value = std::strtol(argv[i], &end, 10);
      const bool key = arg == "--key";
      // Refuses text without digits (end has not moved) and digits with something after them, such
      // as "3x". A number too large for long comes back from strtol as the largest or smallest
      // long, and so fails the range test.
      if (end == argv[i] || *end != '\0' || value < (key ? kKeyMin : kTempoScaleMin) ||
          value > (key ? kKeyMax : kTempoScaleMax)) {
        // i stands on the value by now, so argv[i - 1] is the option's own name.
        std::fprintf(stderr, "vyrplay: %s takes %s\n", argv[i - 1],
                     key ? "semitones from -12 to 12" : "a percentage from 25 to 400");
        return kExitUsage;
      }
      (key ? exportOptions.key : exportOptions.tempoPercent) = static_cast<int16_t>(value);
      controlsGiven = true;
    } else if (arg == "--score") {
      if (++i == argc) return Usage(kExitUsage);
      score = argv[i];
    } else if (arg == "--latency") {
      char* end = nullptr;
      const long ms = ++i == argc ? -1 : std::strtol(argv[i], &end, 10);
      // The order of the tests matters: with no value ms is -1 and end is still null, and ms < 0
      // must settle it before *end is read.
      if (ms < 0 || *end != '\0' || end == argv[i] || ms > 2000) {
        std::fprintf(stderr, "vyrplay: --latency takes milliseconds from 0 to 2000\n");
        return kExitUsage;
      }
      latencyMs = static_cast<int32_t>(ms);
    } else if (arg == "--guide") {
      // The test for argc comes first, so that strcmp is not handed the null pointer that ends
      // argv.
      if (++i == argc || (std::strcmp(argv[i], "on") != 0 && std::strcmp(argv[i], "off") != 0)) {
        std::fprintf(stderr, "vyrplay: --guide takes on or off\n");
        return kExitUsage;
      }
      guide = std::strcmp(argv[i], "on") == 0;
    } else if (arg == "--size") {
      char x = 0, rest = 0;
      // Exactly three conversions must succeed: "1280x720" gives 3, "1280x720p" fills rest and
      // gives 4, "1280" gives 1. The separator is read as any character, hence the test that it is
      // a small x.
      if (++i == argc || std::sscanf(argv[i], "%d%c%d%c", &width, &x, &height, &rest) != 3 || x != 'x' ||
          width < 64 || height < 64 || width > 7680 || height > 4320 || width % 2 || height % 2) {
        std::fprintf(stderr, "vyrplay: --size takes WIDTHxHEIGHT, even numbers from 64x64 to 7680x4320\n");
        return kExitUsage;
      }
    } else if (arg == "--fps") {
      if (++i == argc || (std::strcmp(argv[i], "30") != 0 && std::strcmp(argv[i], "60") != 0)) {
        std::fprintf(stderr, "vyrplay: --fps takes 30 or 60\n");
        return kExitUsage;
      }
      // Can only be "30" or "60" here, so atoi needs no error check.
      fps = std::atoi(argv[i]);
    } else if (arg == "--audio") {
      audio = true;
    } else if (arg == "--render") {
      if (++i == argc) return Usage(kExitUsage);
      render = argv[i];
    } else if (arg == "--normalize") {
      renderOptions.normalize = true;
    } else if (arg == "--full-length") {
      renderOptions.fullLength = true;
    } else if (arg == "--loudness") {
      if (++i == argc) return Usage(kExitUsage);
      if (std::strcmp(argv[i], "off") == 0) {
        renderOptions.matchLoudness = false;
      } else {
        char* end = nullptr;
        const double lufs = std::strtod(argv[i], &end);
        // Written as the negation of a range because strtod also reads "nan": each comparison with
        // it is false, so the negation refuses it, where lufs < -40 || lufs > -6 would let it
        // through.
        if (end == argv[i] || *end != '\0' || !(lufs >= -40 && lufs <= -6)) {
          std::fprintf(stderr, "vyrplay: --loudness takes a loudness from -40 to -6 LUFS, or off\n");
          return kExitUsage;
        }
        renderOptions.loudnessLufs = lufs;
      }
      // Set for "off" as well: the option is then refused in the same places as a number.
      loudnessGiven = true;
    } else if (arg == "--volume") {
      if (++i == argc) return Usage(kExitUsage);
      char* end = nullptr;
      const long percent = std::strtol(argv[i], &end, 10);
      if (end == argv[i] || *end != '\0' || percent < 0 || percent > kVolumeMax) {
        std::fprintf(stderr, "vyrplay: --volume takes a percentage from 0 to %d\n", kVolumeMax);
        return kExitUsage;
      }
      renderOptions.volumePercent = static_cast<int16_t>(percent);
      volumeGiven = true;
    } else if (arg == "--soundfont") {
      if (++i == argc) return Usage(kExitUsage);
      // Checked here, before FluidSynth sees it: it would wait for ever on a
      // named pipe, and complains in its own words about a file of another kind.
      if (const std::string problem = SoundFontProblem(argv[i]); !problem.empty()) {
        std::fprintf(stderr, "vyrplay: %s: the SoundFont cannot be used: %s.\n", argv[i], problem.c_str());
        return kExitNotPlayed;
      }
      // The offline synthesizer reads it when it starts; the plug-in is given it.
      setenv(kVyrqtSoundFontVariable, argv[i], 1);
      ChosenSound().soundFont = argv[i];
    } else if (arg == "--port") {
      // An empty name is refused because an empty port stands for none chosen in the tests after
      // the loop.
      if (++i == argc || !*argv[i]) return Usage(kExitUsage);
      ChosenSound().port = argv[i];
    } else if (arg == "--") {
      // Everything after "--" is a file, so that "-- -song.mid" can name one that starts with a
      // dash. This runs i up to argc, which ends the outer loop too.
      for (++i; i < argc; ++i) files.push_back(argv[i]);
    } else if (arg.size() > 1 && arg[0] == '-') {
      std::fprintf(stderr, "vyrplay: unknown option %s\n", argv[i]);
      return Usage(kExitUsage);
    } else {
      // A lone "-" lands here as well, since an option needs more than one character. For --scan
      // these are the folders, and for --find the words to look for.
      files.push_back(argv[i]);
    }
  }
  // Each command adds 1 when it was given, so a sum above 1 means two commands at once, such as
  // --lyrics with --find. A sum of 0 is plain playing.
  if (output + lyrics + scan + find + (render != nullptr) + (exportPath != nullptr) + (score != nullptr) > 1)
    return Usage(kExitUsage);
  if ((json || play) && !find) return Usage(kExitUsage);
  if (json && play) return Usage(kExitUsage);
  // Handled before the checks on --latency and --key below: scoring takes both, and those checks
  // would refuse them.
  if (score) {
    // Tempo is judged by its value, so --tempo 100, which changes nothing, is let through.
    if (files.size() != 1 || audio || exportOptions.tempoPercent != 100 || volumeGiven || width || fps ||
        renderOptions.normalize || renderOptions.fullLength || loudnessGiven || !ChosenSound().port.empty() ||
        !ChosenSound().soundFont.empty())
      return Usage(kExitUsage);
    return ScoreCommand(score, files[0], {.key = exportOptions.key, .latencyMs = latencyMs.value_or(0)}, encoding);
  }
  if (latencyMs) return Usage(kExitUsage);
  // Scoring has returned by now, so what is left of --key, --tempo and --audio belongs to an
  // export.
  if ((controlsGiven || audio) && !exportPath) return Usage(kExitUsage);
  if (exportPath) return ExportSong(exportPath, files, encoding, exportOptions, audio, volumeGiven);
  if (scan) return files.empty() || encoding || volumeGiven ? Usage(kExitUsage) : ScanCommand(files);
  if (find) {
    if (files.empty()) return Usage(kExitUsage);
    std::string first;
    const int found = FindCommand(files, json, &first);
    // Without --play the status of the search is the program's own. With it, a search that found
    // nothing ends here too, as first then names no song to play.
    if (found != kExitOk || !play) return found;
    MIDIPlayer_SetVolume(renderOptions.volumePercent);
    // first lives to the end of this block, so the pointer handed over holds for as long as
    // PlayAll runs.
    return PlayAll({first.c_str()}, encoding, renderOptions);
  }
  if ((renderOptions.normalize || renderOptions.fullLength) && !render) return Usage(kExitUsage);
  // One sound: a port is no SoundFont, and a render has no port.
  if (!ChosenSound().port.empty() && (!ChosenSound().soundFont.empty() || render || lyrics)) return Usage(kExitUsage);
  // Neither command plays or renders anything that is heard, so a level given with them is refused
  // rather than ignored.
  if ((volumeGiven || loudnessGiven) && (output || lyrics)) return Usage(kExitUsage);
  if (output) return files.empty() ? TellOutput() : Usage(kExitUsage);
  if (lyrics) return files.size() == 1 ? PrintLyrics(files[0], encoding) : Usage(kExitUsage);
#ifdef VYR_WITH_VIDEO
  // Comes before the check on --size and --fps below, which only a video may have. In a build
  // without video, a name such as "a.mp4" goes on to the sound file check and is refused there.
  if (render && VideoContainerFor(render)) {
    if (files.size() != 1 || renderOptions.normalize || renderOptions.fullLength || loudnessGiven)
      return Usage(kExitUsage);
    VideoOptions video;
    // Set only when given, so that VideoOptions otherwise keeps its own defaults.
    if (width) video.width = width, video.height = height;
    if (fps) video.fps = fps;
    video.volumePercent = renderOptions.volumePercent;
    video.encoding = encoding;
    return RenderVideoToFile(render, files[0], video);
  }
#endif
  if (width || fps) return Usage(kExitUsage);
  if (render) {
    // A sound file shows no words, so an encoding has nothing to act on.
    if (encoding) return Usage(kExitUsage);
    if (files.size() != 1) return Usage(kExitUsage);
    // FormatFor gives 0 for an extension it does not know; asking here refuses the name before any
    // rendering starts.
    if (!SoundFileSink::FormatFor(render)) {
      std::fprintf(stderr, "vyrplay: %s: the sound file's name must end in .wav, .flac or .ogg\n", render);
      return kExitUsage;
    }
    return RenderSongToFile(render, files[0], renderOptions);
  }
  if (files.empty()) return Usage(kExitUsage);
  // Set before PlayAll, which does not look at volumePercent itself, so that the first song
  // already starts at this volume. Without --volume this is the default held in RenderOptions.
  MIDIPlayer_SetVolume(renderOptions.volumePercent);
  return PlayAll(files, encoding, renderOptions, guide);
}
