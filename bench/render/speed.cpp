// render_speed_bench [RUNS] [FILE...]: the CPU time and peak memory of
// rendering songs to WAV files with vyrplay --render, beside FluidSynth's own
// renderer (fluidsynth -ni -F) and TiMidity++ (timidity -Ow) when they are
// installed, all with the SoundFont vyrplay uses and at 48000 Hz. Each
// renderer runs as a child process; its CPU time (user + system) and peak
// resident memory come from wait4. Prints, per song and over all songs, CPU
// seconds per second of audio written and the ratios against the peers, and
// against vyrplay --loudness off (the render without its loudness measurement).
#include <fcntl.h>
#include <sndfile.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "bench/MachineState.h"
#include "plugin_qt/OfflineSynth.h"

// POSIX leaves this declaration to the program; Run passes it on so that children inherit our
// environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// The targets: at most this share of FluidSynth's CPU per second of audio, and
// at most this much more peak memory.
constexpr double kCpuRatioGoal = 0.8;
constexpr double kExtraMemoryGoalMb = 20;

// The default songs: the demo, and the corpus songs with the most note-ons per second.
constexpr const char* kDenseSongs[] = {
    "github-kovaxis-midly/test-asset/CrabRave.mid",
    "github-asigalov61-Tegridy-MIDI-Dataset/tiny-karaoke-2020/a_wonderful_time_up_there_pat_boone_kar_rt.mid",
    "github-asigalov61-Tegridy-MIDI-Dataset/tiny-karaoke-2020/dominick_the_(italian_christmas)_donkey(lou_monte)kar_rt.mid",
    "github-nfroidure-midifile/sounds/Avgvst/ParadigmShifter.mid",
    "github-nfroidure-midifile/sounds/Avgvst/PopPunk.mid",
};

// One run's measurements, or a renderer's sums over songs. All zeros stand for a failed song,
// which PerSecond then turns into 0.
struct Figures {
  double cpuSeconds = 0;
  double audioSeconds = 0;
  double peakMb = 0;
};

// One program to measure. The command function receives the Renderer itself, so a plain function
// pointer is enough to reach the program path, SoundFont and configuration.
struct Renderer {
  std::string name;
  // The command for one song: the song's path and the WAV to write.
  std::vector<std::string> (*command)(const Renderer&, const std::string& song, const std::string& wav);
  std::string program;
  std::string soundFont;
  std::string config;  // TiMidity++'s configuration file
  // CPU and audio seconds are summed over the songs, while the peak is the largest of any one
  // song.
  Figures total;
};

// Looks for an executable in the PATH directories in order and gives the first match, or nothing.
// The result is needed as a path because Run starts programs without a PATH search of its own.
std::optional<std::string> OnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    // Without a further colon, find gives npos and min makes it the string's length, so the last
    // directory is handled like the others. For "a:b" the ranges are 0 to 1 and 2 to 3, then start
    // becomes 4 and the loop ends.
    const size_t end = std::min(dirs.find(':', start), dirs.size());
    const fs::path candidate = fs::path(dirs.substr(start, end - start)) / name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
    start = end + 1;
  }
  return std::nullopt;
}

// The length comes from the frame count in the file's header, with no samples read. An unreadable
// file gives 0, which Run takes as a failure.
double AudioSeconds(const std::string& wav) {
  SF_INFO info{};
  SNDFILE* file = sf_open(wav.c_str(), SFM_READ, &info);
  if (!file) return 0;
  sf_close(file);
  return info.samplerate > 0 ? static_cast<double>(info.frames) / info.samplerate : 0;
}

// Runs argv with its output thrown away; its figures, or nothing when it failed.
std::optional<Figures> Run(const std::vector<std::string>& argv, const std::string& wav) {
  std::vector<char*> args;
  // These pointers borrow the strings in argv, which must stay unchanged until the spawn; the null
  // pushed afterwards ends the list as posix_spawn requires.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return std::nullopt;
  int status = 0;
  rusage usage{};
  // wait4 both reaps the child and reports the usage of that child alone, so earlier renderers
  // don't leak into the figures. Death by a signal or a non-zero exit code discards the run.
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  Figures f;
  f.cpuSeconds = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6;
  // Linux reports ru_maxrss in kilobytes.
  f.peakMb = usage.ru_maxrss / 1024.0;
  f.audioSeconds = AudioSeconds(wav);
  if (f.audioSeconds <= 0) return std::nullopt;
  return f;
}

std::vector<std::string> VyrplayCommand(const Renderer& r, const std::string& song, const std::string& wav) {
  return {r.program, "--render", wav, song};
}

// The render at the file's own level: without the loudness measurement and gain.
std::vector<std::string> VyrplayOwnLevelCommand(const Renderer& r, const std::string& song, const std::string& wav) {
  return {r.program, "--render", wav, "--loudness", "off", song};
}

std::vector<std::string> FluidsynthCommand(const Renderer& r, const std::string& song, const std::string& wav) {
  return {r.program, "-ni", "-q", "-r", "48000", "-F", wav, r.soundFont, song};
}

std::vector<std::string> TimidityCommand(const Renderer& r, const std::string& song, const std::string& wav) {
  // The SoundFont isn't on this command line: TiMidity++ reads it from the configuration file that
  // main writes.
  return {r.program, "-c", r.config, "-Ow", "-s", "48000", "-o", wav, song};
}

// TiMidity++ reads the system's configuration even when given another, and
// Debian's maps every program to FluidR3 there, which a `soundfont` line does
// not override: the SoundFont's own Debian configuration (its programs mapped
// to it, with their levels) does. Names it in config; false, with why, when
// there is none.
bool WriteTimidityConfig(const std::string& soundFont, const std::string& config, std::string* why) {
  std::error_code ec;
  const fs::path real = fs::canonical(soundFont, ec);
  std::string stem = (ec ? fs::path(soundFont) : real).stem().string();
  std::transform(stem.begin(), stem.end(), stem.begin(), [](unsigned char c) { return std::tolower(c); });
  const fs::path debian = fs::path("/etc/timidity") / (stem + ".cfg");
  if (!fs::is_regular_file(debian)) {
    *why = "no TiMidity++ configuration " + debian.string() + " for " + soundFont;
    return false;
  }
  std::ofstream(config) << "source " << debian.string() << "\n";
  return true;
}

// Whether TiMidity++, by its own verbose account of a render of the demo,
// opens no SoundFont but the named one; why not, when it opens others.
bool PlaysOnly(const std::string& timidity, const std::string& config, const std::string& soundFont, std::string* why) {
  const std::string command = "'" + timidity + "' -c '" + config + "' -idvvv -Ow -o /dev/null '" VYR_EXAMPLES_DIR
                              "/demo.kar' 2>&1";
  FILE* out = popen(command.c_str(), "r");
  if (!out) return false;
  std::error_code ec;
  const std::string wanted = fs::canonical(soundFont, ec).filename().string();
  std::string others;
  char line[1024];
  static constexpr char kOpening[] = "Trying to open ";
  while (std::fgets(line, sizeof line, out)) {
    const char* at = std::strstr(line, kOpening);
    if (!at) continue;
    std::string opened = at + sizeof kOpening - 1;
    while (!opened.empty() && std::isspace(static_cast<unsigned char>(opened.back()))) opened.pop_back();
    if (opened.size() > 4 && opened.ends_with(".sf2") && fs::path(opened).filename() != wanted &&
        others.find(opened) == std::string::npos)
      others += " " + opened;
  }
  const int status = pclose(out);
  if (status != 0) *why = "timidity -idvvv failed";
  else if (!others.empty()) *why = "it opens" + others + ", not only " + wanted;
  return status == 0 && others.empty();
}

double PerSecond(const Figures& f) { return f.audioSeconds > 0 ? f.cpuSeconds / f.audioSeconds : 0; }

// Both vectors must run in the same order, with our renderer at index 0. Each ratio column divides
// our CPU per second by a peer's: 0.02 against 0.04 prints 0.50, and a peer without figures prints
// 0.00.
void PrintRow(const std::string& song, const std::vector<Renderer>& renderers, const std::vector<Figures>& figures) {
  std::printf("%-28.28s", song.c_str());
  for (const Figures& f : figures) std::printf(" | %6.4f %6.1f %5.0f", PerSecond(f), f.audioSeconds, f.peakMb);
  for (size_t i = 1; i < renderers.size(); ++i)
    std::printf(" | %5.2f", PerSecond(figures[i]) > 0 ? PerSecond(figures[0]) / PerSecond(figures[i]) : 0.0);
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  PrintMachineState({"fluidsynth", "timidity"});
  int runs = 1;
  std::vector<std::string> songs;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i == 1 && !arg.empty() && std::all_of(arg.begin(), arg.end(), ::isdigit)) {
      runs = std::max(1, std::atoi(arg.c_str()));
    } else if (arg == "--help") {
      std::puts("usage: render_speed_bench [RUNS] [FILE...]  (default: the demo and five dense corpus songs)");
      return 0;
    } else {
      songs.push_back(arg);
    }
  }
  if (songs.empty()) {
    songs.push_back(VYR_EXAMPLES_DIR "/demo.kar");
    for (const char* song : kDenseSongs) songs.push_back((fs::path(VYR_CORPUS_DIR) / song).string());
  }
  // A verdict over fewer songs than named would say what it did not measure.
  bool missing = false;
  for (const std::string& song : songs)
    if (!fs::is_regular_file(song)) {
      std::fprintf(stderr, "render_speed_bench: %s is missing\n", song.c_str());
      missing = true;
    }
  if (missing) return 1;
  const char* soundFont = VyrOfflineSynth_SoundFont();
  if (!soundFont) {
    std::fprintf(stderr, "render_speed_bench: no General MIDI SoundFont installed\n");
    return 1;
  }
  const fs::path scratch = fs::temp_directory_path() / ("render_speed_bench." + std::to_string(getpid()));
  fs::create_directories(scratch);

  std::vector<Renderer> renderers;
  renderers.push_back({"vyrplay", VyrplayCommand, VYRPLAY_PATH, soundFont, "", {}});
  if (auto fluidsynth = OnPath("fluidsynth")) renderers.push_back({"fluidsynth", FluidsynthCommand, *fluidsynth, soundFont, "", {}});
  if (auto timidity = OnPath("timidity")) {
    const std::string config = (scratch / "timidity.cfg").string();
    std::string why;
    if (WriteTimidityConfig(soundFont, config, &why) && PlaysOnly(*timidity, config, soundFont, &why))
      renderers.push_back({"timidity", TimidityCommand, *timidity, soundFont, config, {}});
    else
      std::printf("timidity left out: %s\n", why.c_str());
  }
  renderers.push_back({"vyrplay loudness off", VyrplayOwnLevelCommand, VYRPLAY_PATH, soundFont, "", {}});

  std::printf("SoundFont %s, 48000 Hz, best of %d run(s); per renderer: CPU s per s of audio, s of audio, peak MB\n",
              soundFont, runs);
  std::printf("%-28s", "song");
  for (const Renderer& r : renderers) std::printf(" | %-20s", r.name.c_str());
  for (size_t i = 1; i < renderers.size(); ++i) std::printf(" | /%s", renderers[i].name.c_str());
  std::printf("\n");

  double worstCpuRatio = 0, worstExtraMb = -1e9;
  bool failed = false;
  for (const std::string& song : songs) {
    std::vector<Figures> figures;
    for (Renderer& r : renderers) {
      const std::string wav = (scratch / (r.name + ".wav")).string();
      std::optional<Figures> best;
      for (int run = 0; run < runs; ++run) {
        const std::optional<Figures> f = Run(r.command(r, song, wav), wav);
        if (f && (!best || f->cpuSeconds < best->cpuSeconds)) best = f;
      }
      if (!best) {
        std::fprintf(stderr, "render_speed_bench: %s failed on %s\n", r.name.c_str(), song.c_str());
        failed = true;
      }
      figures.push_back(best.value_or(Figures{}));
      r.total.cpuSeconds += figures.back().cpuSeconds;
      r.total.audioSeconds += figures.back().audioSeconds;
      r.total.peakMb = std::max(r.total.peakMb, figures.back().peakMb);
    }
    PrintRow(fs::path(song).filename().string(), renderers, figures);
    if (renderers.size() > 1 && PerSecond(figures[1]) > 0) {
      worstCpuRatio = std::max(worstCpuRatio, PerSecond(figures[0]) / PerSecond(figures[1]));
      worstExtraMb = std::max(worstExtraMb, figures[0].peakMb - figures[1].peakMb);
    }
  }
  std::vector<Figures> totals;
  for (const Renderer& r : renderers) totals.push_back(r.total);
  PrintRow("all songs", renderers, totals);
  if (renderers.size() > 1 && renderers[1].name == "fluidsynth")
    std::printf("against fluidsynth: worst CPU ratio %.2f (goal <= %.2f), worst extra peak memory %+.0f MB (goal <= %+.0f)\n",
                worstCpuRatio, kCpuRatioGoal, worstExtraMb, kExtraMemoryGoalMb);
  else
    std::printf("fluidsynth is not installed (apt-get install fluidsynth): no ratios against it\n");
  fs::remove_all(scratch);
  return failed ? 1 : 0;
}
