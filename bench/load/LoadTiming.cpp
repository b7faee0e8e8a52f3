/*
 * Times repeated loads of one file and reduces them to a best and a median; it also writes the
 * bytes to be loaded to a temporary file.
 */
#include "bench/load/LoadTiming.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "songload/SongLoader.h"

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  // An even count averages the middle two: 1, 2, 3, 4 give 2.5. The list must not be empty.
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

Timing TimeOurLoader(const std::string& path, int runs) {
  std::vector<double> times;
  Timing t;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    SongLoadResult loaded = LoadSongFromFile(path.c_str());
    const auto stop = std::chrono::steady_clock::now();
    // The clock stopped before the song is freed, so its release is not timed.
    times.push_back(std::chrono::duration<double>(stop - start).count());
    // Restarted each run, so the count is one load's, not the sum.
    t.events = 0;
    const IndSong& song = *loaded.song;
    for (int16_t k = 0; k < song.GetNumTracks(); ++k)
      if (!song.GetTrack(k)->mIsInvisible) t.events += song.GetTrack(k)->mNEvents;
  }
  t.best = *std::min_element(times.begin(), times.end());
  t.median = Median(times);
  return t;
}

std::string WriteTemporaryFile(const std::vector<unsigned char>& bytes) {
  char path[] = "/tmp/vyr_load_bench_XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) {
    std::perror("load_bench: cannot create a temporary file");
    return {};
  }
  const bool written = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  if (!written) std::perror("load_bench: cannot write the temporary file");
  close(fd);
  // On success the file stays, and the caller has to unlink it.
  if (written) return path;
  unlink(path);
  return {};
}
