#pragma once
// What a benchmark's figures were measured beside: the machine's load and the
// versions of the programs it compares with, printed before the figures so
// that a slow run on a busy machine, or a peer's other version, is seen.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>

/// /proc/loadavg's averages over 1, 5 and 15 minutes, "1.02 0.87 0.60".
inline std::string MachineLoad() {
  FILE* f = std::fopen("/proc/loadavg", "r");
  if (!f) return "unknown";
  double one = 0, five = 0, fifteen = 0;
  const bool read = std::fscanf(f, "%lf %lf %lf", &one, &five, &fifteen) == 3;
  std::fclose(f);
  if (!read) return "unknown";
  char text[64];
  std::snprintf(text, sizeof text, "%.2f %.2f %.2f", one, five, fifteen);
  return text;
}

/// The first line of `program --version` that names a version, program being
/// a fixed name found on PATH; "not installed" when there is none.
inline std::string PeerVersion(const char* program) {
  const std::string command = std::string(program) + " --version 2>&1";
  FILE* out = popen(command.c_str(), "r");
  if (!out) return "not installed";
  std::string version = "not installed";
  char line[256];
  while (std::fgets(line, sizeof line, out))
    if (version == "not installed" && std::strstr(line, "version")) {
      version = line;
      while (!version.empty() && (version.back() == '\n' || version.back() == '\r')) version.pop_back();
    }
  pclose(out);
  return version;
}

/// One line: the load, the cores, and each peer's version.
inline void PrintMachineState(std::initializer_list<const char*> peers = {}) {
  std::printf("machine: load %s, %ld cores", MachineLoad().c_str(), sysconf(_SC_NPROCESSORS_ONLN));
  for (const char* peer : peers) std::printf("; %s: %s", peer, PeerVersion(peer).c_str());
  std::printf("\n");
  std::fflush(stdout);
}
