#pragma once
// The resident memory of this process, as /proc/self/status tells it, for
// the benchmarks that print memory beside a target.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

/// One "Name:   value kB" line of /proc/self/status; -1 when absent.
inline int64_t StatusKb(const char* name) {
  FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return -1;
  char line[256];
  int64_t kb = -1;
  const size_t len = std::strlen(name);
  while (std::fgets(line, sizeof line, f))
    if (std::strncmp(line, name, len) == 0 && line[len] == ':') {
      long long v = 0;
      if (std::sscanf(line + len + 1, "%lld", &v) == 1) kb = v;
      break;
    }
  std::fclose(f);
  return kb;
}

/// Sets the peak resident memory (VmHWM) back to the current one.
inline void ResetPeak() {
  const int fd = open("/proc/self/clear_refs", O_WRONLY);
  if (fd < 0) return;  // a fresh process's peak is near its resident memory anyway
  if (write(fd, "5", 1) != 1) std::perror("clear_refs");
  close(fd);
}
