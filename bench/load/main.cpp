// Load benchmark: generates Standard MIDI Files and times reading and building
// them as the player does. The small file (by default 17 tracks, 1.06 M events):
// best and median of several runs beside the events/s target, and, when they
// are installed, other readers on the same file beside the ratios targeted, and
// the instructions per event callgrind counts (valgrind). The large file
// (17 tracks, 10.6 M events, 38.6 MB): the load time, the time of a seek in the
// player and the loaded song's memory, each beside its target (LargeCase.h).
//
//   load_bench [--small-only | --large-only] [RUNS] [VOICE_TRACKS] [EVENTS_PER_TRACK]
//
// RUNS, VOICE_TRACKS and EVENTS_PER_TRACK (defaults 7 16 62500) shape the small
// case. --small-only skips the large file (some 15 s of the run);
// --large-only runs it alone. `load_bench --probe-memory FILE` is the process
// the large case starts to measure memory in (LoadMemory.h).
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "bench/MachineState.h"
#include "bench/load/LargeCase.h"
#include "bench/load/LoadInstructions.h"
#include "bench/load/LoadMemory.h"
#include "bench/load/LoadTiming.h"
#include "bench/load/SmfGenerator.h"

namespace {

constexpr double kTargetEventsPerSecond = 50e6;  // read and build, best run
// Half the 336 a reading pass, a counting pass and a storing pass took.
constexpr double kTargetInstructionsPerEvent = 168;
constexpr double kTargetTimesMido = 400;        // their best time over ours
constexpr double kTargetTimesMidiFile = 10;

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

const char* Verdict(bool met) { return met ? "met" : "NOT met"; }

void PrintRow(const char* name, const Timing& t, double bytes, const Timing* ours) {
  std::printf("%-22s best %8.3f s  median %8.3f s  %12.0f events/s  %8.1f MB/s  events %lld", name,
              t.best, t.median, static_cast<double>(t.events) / t.best, bytes / t.best / 1e6,
              static_cast<long long>(t.events));
  if (ours) std::printf("  (%.1fx our best time)", t.best / ours->best);
  std::printf("\n");
}

// A peer's row and its ratio to ours beside the target.
void PrintPeer(const char* name, const Timing& t, double bytes, const Timing& ours, double target) {
  PrintRow(name, t, bytes, &ours);
  const double times = t.best / ours.best;
  std::printf("  target >= %.0fx %s: %.1fx, %s\n", target, name, times, Verdict(times >= target));
}

bool Installed(const std::string& check) { return std::system((check + " >/dev/null 2>&1").c_str()) == 0; }

// The small file, its loader figures and the other readers'.
int RunSmallCase(int runs, int voices, int32_t perTrack) {
  // Each of the other readers is slower by far: fewer runs keep the bench short.
  const int otherRuns = std::min(runs, 3);

  const GeneratedSmf smf = GenerateSmf(voices, perTrack);
  const std::string path = WriteTemporaryFile(smf.bytes);
  if (path.empty()) return 1;
  const auto bytes = static_cast<double>(smf.bytes.size());
  std::printf("file: %s, %d tracks, %d events, %.0f bytes; %d runs (others %d)\n", path.c_str(), voices + 1,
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
  if (const auto perEvent = CountLoadInstructionsPerEvent(path, ours.events))
    std::printf("  instructions per event (callgrind, the load alone): %.1f; target <= %.0f: %s\n", *perEvent,
                kTargetInstructionsPerEvent, Verdict(*perEvent <= kTargetInstructionsPerEvent));
  else
    std::printf("  instructions per event: not counted (apt-get install valgrind)\n");

  const std::string dir = VYR_BENCH_LOAD_DIR;
  if (Installed("/usr/bin/python3 -c 'import mido'")) {
    const auto mido = TimeHelper("/usr/bin/python3 " + dir + "/parse_mido.py " + path + " " +
                                 std::to_string(otherRuns));
    if (mido) PrintPeer("python3-mido", *mido, bytes, ours, kTargetTimesMido);
    else std::printf("python3-mido: failed\n");
  } else {
    std::printf("python3-mido: not installed (apt-get install python3-mido)\n");
  }
  if (Installed("test -d " + dir + "/node_modules/midi-file && node --version")) {
    const auto node = TimeHelper("node " + dir + "/parse_midi_file.js " + path + " " +
                                 std::to_string(otherRuns));
    if (node) PrintPeer("node midi-file", *node, bytes, ours, kTargetTimesMidiFile);
    else std::printf("node midi-file: failed\n");
  } else {
    std::printf("node midi-file: not installed (cd bench/load && npm install)\n");
  }

  unlink(path.c_str());
  return status;
}
}  // namespace

int main(int argc, char** argv) {
  PrintMachineState();
  if (argc == 3 && std::strcmp(argv[1], "--probe-memory") == 0) return ProbeLoadMemory(argv[2]);
  bool small = true, large = true;
  std::vector<const char*> numbers;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--small-only") == 0) large = false;
    else if (std::strcmp(argv[i], "--large-only") == 0) small = false;
    else numbers.push_back(argv[i]);
  }
  if (!small && !large) {
    std::fprintf(stderr, "load_bench: --small-only and --large-only exclude each other\n");
    return 2;
  }
  const auto number = [&](size_t i, int fallback, int least) {
    return i < numbers.size() ? std::max(least, std::atoi(numbers[i])) : fallback;
  };
  int status = 0;
  if (small) status |= RunSmallCase(number(0, 7, 1), number(1, 16, 1), number(2, 62500, 2));
  if (large) status |= RunLargeCase();
  return status;
}
