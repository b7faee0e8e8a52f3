#pragma once
// Timing the player's loader on a file, shared by the load benchmark's cases.
#include <cstdint>
#include <string>
#include <vector>

struct Timing {
  double best = 0;    // seconds
  double median = 0;  // seconds
  int64_t events = 0;
};

double Median(std::vector<double> v);

/// LoadSongFromFile on path, runs times: the best and median times and the
/// events the song holds (the karaoke track left out).
Timing TimeOurLoader(const std::string& path, int runs);

/// Writes bytes to a new file in /tmp; returns its path, empty (with the
/// system's reason printed) when it cannot.
std::string WriteTemporaryFile(const std::vector<unsigned char>& bytes);
