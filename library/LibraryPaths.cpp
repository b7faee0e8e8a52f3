/*
 * Builds the database path from the environment, falling back to /tmp when neither XDG_DATA_HOME
 * nor HOME gives a base.
 */
#include "library/LibraryPaths.h"

#include <cstdlib>

std::string DefaultLibraryPath() {
  const char* data = std::getenv("XDG_DATA_HOME");
  std::string base;
  if (data && data[0] == '/') base = data;
  else if (const char* home = std::getenv("HOME"); home && home[0]) base = std::string(home) + "/.local/share";
  else base = "/tmp";
  return base + "/vyrplayer/library.db";
}
