#pragma once
// The instructions the loader spends per event, counted by callgrind: the
// same on a busy machine as on a quiet one, where seconds are not.
#include <cstdint>
#include <optional>
#include <string>

/// Runs `PROGRAM --probe-memory path` under valgrind's callgrind, counting the
/// load alone (LoadSongFromFileInto and what it calls), and divides by events;
/// nullopt when valgrind is not installed or the run fails.
std::optional<double> CountLoadInstructionsPerEvent(const std::string& path, int64_t events);
