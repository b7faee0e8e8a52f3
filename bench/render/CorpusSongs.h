#pragma once
// The corpus's songs with their length and density, for the render benchmarks.
#include <string>
#include <vector>

struct Song {
  std::string path;
  double seconds = 0;
  double noteOnsPerSecond = 0;
  bool fixture = false;  // made by the benchmark, not a corpus file
};

/// Songs under this long are test snippets, not songs.
constexpr double kMinSongSeconds = 10;

/// Length and density of a song as the player opens it; seconds 0 when it cannot be played.
Song MeasureSong(const std::string& path);
/// Every song of 10 s or more under dir, densest (note-ons per second) first.
std::vector<Song> SongsOfCorpus(const std::string& dir);
