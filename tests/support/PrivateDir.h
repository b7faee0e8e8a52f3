#pragma once
// A folder of this test process's own under /tmp, made once and kept for the
// life of the process. ctest runs every test as a separate process in
// parallel, so anything a test writes (settings, songs, recordings) goes here
// rather than to a fixed path that another test could read at the same time.
#include <stdlib.h>
#include <sys/stat.h>

#include <atomic>
#include <string>

inline const std::string& PrivateDir() {
  static const std::string dir = [] {
    char pattern[] = "/tmp/vyr-test-XXXXXX";
    const char* made = mkdtemp(pattern);
    return std::string(made ? made : "/tmp");
  }();
  return dir;
}

/// Points QSettings (and anything else following XDG) at a private settings
/// folder, and the song library at a private data folder; call before the
/// first settings object is made.
inline const std::string& UsePrivateConfigDir() {
  static const std::string dir = [] {
    const std::string path = PrivateDir() + "/config";
    setenv("XDG_CONFIG_HOME", path.c_str(), 1);
    setenv("XDG_DATA_HOME", (PrivateDir() + "/data").c_str(), 1);
    return path;
  }();
  return dir;
}

/// A new, empty folder inside PrivateDir(), for a test that needs several
/// (one per run of a program, say) or one it may remove when done.
inline std::string NewPrivateSubdir() {
  static std::atomic<int> counter{0};
  const std::string path = PrivateDir() + "/" + std::to_string(counter++);
  mkdir(path.c_str(), 0700);
  return path;
}
