#pragma once
// The load benchmark's large file and its three figures beside their targets:
// the load time, the time of a seek in the player, the loaded song's memory.

/// Generates the file, measures and prints; returns 0, or 1 when a step
/// failed or the loader's event count differs from the file's.
int RunLargeCase();
