#include "app/CommandLine.h"

std::string CommandLinePath(int argc, const char* const* argv) {
  std::string path;
  for (int i = 1; i < argc && argv[i]; ++i) {
    if (i > 1) path += ' ';
    path += argv[i];
  }
  return path;
}
