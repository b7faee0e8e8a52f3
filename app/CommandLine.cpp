/*
 * Joins the arguments back into one path and decides whether they mean one song or several.
 */
#include "app/CommandLine.h"

#include <sys/stat.h>

std::string CommandLinePath(int argc, const char* const* argv) {
  std::string path;
  for (int i = 1; i < argc && argv[i]; ++i) {
    if (i > 1) path += ' ';
    path += argv[i];
  }
  return path;
}

std::vector<std::string> CommandLineSongs(int argc, const char* const* argv) {
  const std::string joined = CommandLinePath(argc, argv);
  if (joined.empty()) return {};
  struct stat info {};
  // Unquoted, "my song.mid" arrives as two arguments; if the joined name exists it is one song.
  if (argc <= 2 || stat(joined.c_str(), &info) == 0) return {joined};
  std::vector<std::string> songs;
  for (int i = 1; i < argc && argv[i]; ++i) songs.emplace_back(argv[i]);
  return songs;
}
