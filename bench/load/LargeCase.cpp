/*
 * Builds one big MIDI file on disk, measures loading, seeking and memory on it in turn, and prints
 * the figures beside their targets. The three steps share the file by its path, so it is unlinked
 * only after the last one. A measuring step that fails sets the status to 1 and the later steps
 * still run; a missed target is only printed and leaves the status alone.
 */
#include "bench/load/LargeCase.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "bench/load/LoadMemory.h"
#include "bench/load/LoadTiming.h"
#include "bench/load/PlayerSeeks.h"
#include "bench/load/SmfGenerator.h"

namespace {
// 16 voice tracks and the conductor: 10.6 M events, 38.6 MB.
constexpr int kVoiceTracks = 16;
// End-of-track and the conductor count too: 17 tracks of 625,000 events make 10,625,000.
constexpr int32_t kEventsPerTrack = 625'000;
constexpr int kRuns = 3;
constexpr double kTargetLoadSeconds = 0.5;
constexpr double kTargetSeekMs = 50;
constexpr double kTargetMemoryPerFileByte = 2;

const char* Verdict(bool met) { return met ? "met" : "NOT met"; }

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}
}  // namespace

int RunLargeCase() {
  std::string path;
  int32_t events = 0;
  double bytes = 0;
  {
    const auto start = std::chrono::steady_clock::now();
    const GeneratedSmf smf = GenerateSmf(kVoiceTracks, kEventsPerTrack);
    const double generated = Seconds(start);
    path = WriteTemporaryFile(smf.bytes);
    if (path.empty()) return 1;
    events = smf.events;
    bytes = static_cast<double>(smf.bytes.size());
    std::printf("large file: %s, %d tracks, %d events, %.0f bytes (%.1f MB), generated in %.2f s\n",
                path.c_str(), kVoiceTracks + 1, events, bytes, bytes / 1e6, generated);
  }  // its bytes are freed before anything is measured
  int status = 0;

  // The best run is held against the target, since other work on the machine slows a run but does
  // not speed it up.
  const Timing load = TimeOurLoader(path, kRuns);
  std::printf("  load: best %.3f s, median %.3f s of %d runs; target <= %.1f s: %s\n", load.best,
              load.median, kRuns, kTargetLoadSeconds, Verdict(load.best <= kTargetLoadSeconds));
  // A loader that dropped events would look faster than it is, so the counts must agree.
  if (load.events != events) {
    std::printf("  MISMATCH: the loader holds %lld events, the file %d\n", static_cast<long long>(load.events),
                events);
    status = 1;
  }

  const PlayerSeeks seeks = TimeSeeks(path);
  // A seek that misses its place sets the error as well, and then no seek times are printed.
  if (!seeks.error.empty()) {
    std::printf("  seek: FAILED: %s\n", seeks.error.c_str());
    status = 1;
  } else {
    std::printf("  seek: opened in a player session and playing after %.2f s (installing the song read and prepared: %.1f ms);"
                " ms per seek to 10 places (0 to 99 %% of the song, back to 0):\n",
                seeks.openSeconds, seeks.installMs);
    double worst = 0;
    for (const SeekTimes& s : seeks.by) {
      // ms and places run in the same order, so the slowest seek's index gives its place: index 4
      // is 0.99, printed as 99 %.
      const auto max = std::max_element(s.ms.begin(), s.ms.end());
      worst = std::max(worst, *max);
      std::printf("    %-40s max %7.1f (to %2.0f %%)  median %7.1f\n", s.how, *max,
                  100 * seeks.places[static_cast<size_t>(max - s.ms.begin())], Median(s.ms));
    }
    std::printf("  seek: worst %.1f ms; target <= %.0f ms: %s\n", worst, kTargetSeekMs,
                Verdict(worst <= kTargetSeekMs));
  }

  if (const auto memory = MeasureLoadMemory(path)) {
    // The kernel's kB are 1024 bytes while the MB printed are 1e6: a growth of 50,000 kB is 51.2
    // MB, about 1.33 x a 38.6 MB file.
    const double songBytes = static_cast<double>(memory->afterKb - memory->beforeKb) * 1024;
    std::printf("  memory: the loaded song holds %.1f MB resident = %.2f x the file; target <= %.0f x: %s\n",
                songBytes / 1e6, songBytes / bytes, kTargetMemoryPerFileByte,
                Verdict(songBytes <= kTargetMemoryPerFileByte * bytes));
    std::printf("          (peak while loading: %.1f MB resident, %.1f MB above the process before it)\n",
                static_cast<double>(memory->peakKb) * 1024 / 1e6,
                static_cast<double>(memory->peakKb - memory->beforeKb) * 1024 / 1e6);
  } else {
    std::printf("  memory: FAILED: the measuring process did not answer\n");
    status = 1;
  }

  unlink(path.c_str());
  return status;
}
