#pragma once
// Runs a program with arguments (no shell, so any file name passes unchanged)
// and collects its standard output, standard error and exit status.
#include <string>
#include <vector>

struct ProgramRun {
  int exitStatus = -1;  // the exit code; -1 when the program did not exit normally
  int signal = 0;       // the signal that ended it, 0 when it exited
  std::string out;
  std::string err;
};

ProgramRun RunProgram(const std::vector<std::string>& argv);
