/*
 * Runs this same program under callgrind on one file and divides the instruction total found in
 * callgrind's output file by the event count.
 */
#include "bench/load/LoadInstructions.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bench/load/LoadMemory.h"

std::optional<double> CountLoadInstructionsPerEvent(const std::string& path, int64_t events) {
  const std::string self = SelfPath();
  if (self.empty() || events <= 0) return std::nullopt;
  // mkstemp reserves a unique name; the descriptor is closed at once because callgrind opens the
  // file by that name.
  char out[] = "/tmp/vyr_load_bench_callgrind_XXXXXX";
  const int fd = mkstemp(out);
  if (fd < 0) return std::nullopt;
  close(fd);
  const std::string command = "valgrind --tool=callgrind --toggle-collect='LoadSongFromFileInto*' --callgrind-out-file=" +
                              std::string(out) + " " + self + " --probe-memory " + path + " >/dev/null 2>&1";
  std::optional<double> perEvent;
  if (std::system(command.c_str()) == 0) {
    if (FILE* f = std::fopen(out, "r")) {
      char line[256];
      long long total = -1;
      while (std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "totals: %lld", &total) == 1) break;
      std::fclose(f);
      // Divided as doubles to keep the fraction: 1685 instructions over 10 events give 168.5.
      if (total > 0) perEvent = static_cast<double>(total) / static_cast<double>(events);
    }
  }
  unlink(out);
  return perEvent;
}
