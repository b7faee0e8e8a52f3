#pragma once
// vyrplay --scan DIR... and --find WORDS...: the song library from a terminal.
#include <string>
#include <vector>

/// Adds each folder to the library and scans it, with a progress line on a
/// terminal and a summary; 0 when every folder was scanned, 1 when one is not
/// a folder or the library cannot be written.
int ScanCommand(const std::vector<const char*>& folders);

/// Prints the songs matching words, best first, one per line (title, artist,
/// length, path, tab-separated) or one JSON object per line; the first
/// match's path in *first. 0 when something was found, 1 when nothing was.
int FindCommand(const std::vector<const char*>& words, bool json, std::string* first);
