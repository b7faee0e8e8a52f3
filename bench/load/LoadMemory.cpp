/*
 * Measures a load's memory by running the program a second time: the parent forks, the child
 * executes itself with --probe-memory, and three kB figures come back through a pipe as text.
 */
#include "bench/load/LoadMemory.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "bench/ProcessMemory.h"
#include "songload/SongLoader.h"

int ProbeLoadMemory(const char* path) {
  ResetPeak();
  const int64_t before = StatusKb("VmRSS");
  // The result stays in scope until the return, so the second VmRSS reading still includes the
  // song.
  SongLoadResult loaded = LoadSongFromFile(path);
  const int64_t after = StatusKb("VmRSS");
  const int64_t peak = StatusKb("VmHWM");
  if (!loaded.built || before < 0 || after < 0 || peak < 0) return 1;
  std::printf("%lld %lld %lld\n", static_cast<long long>(before), static_cast<long long>(after),
              static_cast<long long>(peak));
  return 0;
}

std::string SelfPath() {
  char self[PATH_MAX];
  const ssize_t len = readlink("/proc/self/exe", self, sizeof self - 1);
  if (len <= 0) return {};
  // readlink writes no terminating zero, so the length it returns bounds the string.
  return std::string(self, static_cast<size_t>(len));
}

std::optional<LoadMemory> MeasureLoadMemory(const std::string& path) {
  const std::string selfPath = SelfPath();
  if (selfPath.empty()) return std::nullopt;
  const char* self = selfPath.c_str();
  int out[2];
  if (pipe(out) != 0) return std::nullopt;
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    execl(self, self, "--probe-memory", path.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // The parent must drop its own write end, or the read loop would never see end of file.
  close(out[1]);
  if (pid < 0) {
    close(out[0]);
    return std::nullopt;
  }
  char answer[128] = {};
  size_t got = 0;
  // A pipe may deliver the answer in pieces; the last byte stays zero, which ends the text for
  // sscanf.
  for (ssize_t n; got < sizeof answer - 1 && (n = read(out[0], answer + got, sizeof answer - 1 - got)) > 0;)
    got += static_cast<size_t>(n);
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  long long before = 0, after = 0, peak = 0;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
      std::sscanf(answer, "%lld %lld %lld", &before, &after, &peak) != 3)
    return std::nullopt;
  return LoadMemory{before, after, peak};
}
