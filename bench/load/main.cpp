// Load benchmark: generates a large Standard MIDI File, times reading and
// building it as the player does (best and median of several runs), and, when
// they are installed, times other readers on the same file for comparison.
//
//   load_bench [RUNS] [VOICE_TRACKS] [EVENTS_PER_TRACK]    defaults 7 16 62500
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "bench/load/SmfGenerator.h"
#include "song/SongLoader.h"

namespace {

constexpr double kTargetEventsPerSecond = 50e6;  // read and build, best run

struct Timing {
  double best = 0;    // seconds
  double median = 0;  // seconds
  int64_t events = 0;
};

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

Timing TimeOurLoader(const std::string& path, int runs) {
  std::vector<double> times;
  Timing t;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    SongLoadResult loaded = LoadSongFromFile(path.c_str());
    const auto stop = std::chrono::steady_clock::now();
    times.push_back(std::chrono::duration<double>(stop - start).count());
    t.events = 0;
    const IndSong& song = *loaded.song;
    for (int16_t k = 0; k < song.GetNumTracks(); ++k)
      if (!song.GetTrack(k)->mIsInvisible) t.events += song.GetTrack(k)->mNEvents;
  }
  t.best = *std::min_element(times.begin(), times.end());
  t.median = Median(times);
  return t;
}

// Runs a helper that prints "<best s> <median s> <events>"; nullopt when it fails.
std::optional<Timing> TimeHelper(const std::string& command) {
  FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
  if (!pipe) return std::nullopt;
  Timing t;
  long long events = 0;
  const int fields = std::fscanf(pipe, "%lf %lf %lld", &t.best, &t.median, &events);
  const int status = pclose(pipe);
  if (fields != 3 || status != 0) return std::nullopt;
  t.events = events;
  return t;
}

void PrintRow(const char* name, const Timing& t, double bytes, const Timing* ours) {
  std::printf("%-22s best %8.3f s  median %8.3f s  %12.0f events/s  %8.1f MB/s  events %lld", name,
              t.best, t.median, static_cast<double>(t.events) / t.best, bytes / t.best / 1e6,
              static_cast<long long>(t.events));
  if (ours) std::printf("  (%.1fx our best time)", t.best / ours->best);
  std::printf("\n");
}

bool Installed(const std::string& check) { return std::system((check + " >/dev/null 2>&1").c_str()) == 0; }

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  const int voices = argc > 2 ? std::max(1, std::atoi(argv[2])) : 16;
  const int32_t perTrack = argc > 3 ? std::max(2, std::atoi(argv[3])) : 62500;
  // Each of the other readers is slower by far: fewer runs keep the bench short.
  const int otherRuns = std::min(runs, 3);

  const GeneratedSmf smf = GenerateSmf(voices, perTrack);
  char path[] = "/tmp/vyr_load_bench_XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0 || write(fd, smf.bytes.data(), smf.bytes.size()) != static_cast<ssize_t>(smf.bytes.size())) {
    std::perror("load_bench: cannot write the temporary file");
    return 1;
  }
  close(fd);
  const auto bytes = static_cast<double>(smf.bytes.size());
  std::printf("file: %s, %d tracks, %d events, %.0f bytes; %d runs (others %d)\n", path, voices + 1,
              smf.events, bytes, runs, otherRuns);

  int status = 0;
  const Timing ours = TimeOurLoader(path, runs);
  PrintRow("vyrplayer loader", ours, bytes, nullptr);
  const double perSecond = static_cast<double>(ours.events) / ours.best;
  std::printf("  target %.0f M events/s: best %.1f M events/s, %s\n", kTargetEventsPerSecond / 1e6,
              perSecond / 1e6, perSecond >= kTargetEventsPerSecond ? "met" : "NOT met");
  if (ours.events != smf.events) {
    std::printf("  MISMATCH: the loader holds %lld events, the file %d\n",
                static_cast<long long>(ours.events), smf.events);
    status = 1;
  }

  const std::string dir = VYR_BENCH_LOAD_DIR;
  if (Installed("/usr/bin/python3 -c 'import mido'")) {
    const auto mido = TimeHelper("/usr/bin/python3 " + dir + "/parse_mido.py " + path + " " +
                                 std::to_string(otherRuns));
    if (mido) PrintRow("python3-mido", *mido, bytes, &ours);
    else std::printf("python3-mido: failed\n");
  } else {
    std::printf("python3-mido: not installed (apt-get install python3-mido)\n");
  }
  if (Installed("test -d " + dir + "/node_modules/midi-file && node --version")) {
    const auto node = TimeHelper("node " + dir + "/parse_midi_file.js " + path + " " +
                                 std::to_string(otherRuns));
    if (node) PrintRow("node midi-file", *node, bytes, &ours);
    else std::printf("node midi-file: failed\n");
  } else {
    std::printf("node midi-file: not installed (cd bench/load && npm install)\n");
  }

  unlink(path);
  return status;
}
