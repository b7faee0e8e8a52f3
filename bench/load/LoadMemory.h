#pragma once
// The memory a loaded song holds, measured in a fresh process: the loads timed
// in the benchmark's own process, and what their frees leave in the
// allocator's lists, would blur it.
#include <cstdint>
#include <optional>
#include <string>

struct LoadMemory {
  int64_t beforeKb = 0;  // resident before loading
  int64_t afterKb = 0;   // resident with the song loaded (the file's bytes freed)
  int64_t peakKb = 0;    // the highest resident while loading
};

/// Runs this program again as `PROGRAM --probe-memory path` and reads its answer;
/// nullopt when that fails.
std::optional<LoadMemory> MeasureLoadMemory(const std::string& path);
/// This program's own path (/proc/self/exe); empty when it cannot be read.
std::string SelfPath();
/// The child's side: loads path with LoadSongFromFile and prints
/// "before after peak" in kB. Returns the exit status.
int ProbeLoadMemory(const char* path);
