#pragma once
// Seeks in a large song made as the player's users make them, timed from the
// call to its return: everything the engine does for a seek happens in it
// (the reader's repositioning, the chase of programs, controllers and tempo,
// and, for a paused song, the Continue that plays on).
#include <string>
#include <vector>

struct SeekTimes {
  const char* how;         // how the user seeks
  std::vector<double> ms;  // one per place
};

struct PlayerSeeks {
  std::string error;           // empty when the song played
  double openSeconds = 0;      // opening the file in the player session until it plays
  double installMs = 0;        // of which installing the song read and prepared (the window's user-interface thread)
  std::vector<double> places;  // the places sought, in order, as fractions of the song
  std::vector<SeekTimes> by;   // one per way of seeking
};

/// Opens path in a player session on the system clock with an output that
/// discards every message (no sound hardware or server needed), and seeks to
/// places from 0 to 99 % of the song and back to its start, in each of the
/// ways the front ends seek.
PlayerSeeks TimeSeeks(const std::string& path);
