#pragma once
// A program started by a test, with environment changes of its own, standard
// output and error in a file, ended by its PID. It dies with the test program,
// also when the test crashes, so nothing is left running.
#include <sys/types.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

class ChildProcess {
 public:
  /// Environment changes: a value sets the variable, nullopt removes it.
  using Env = std::map<std::string, std::optional<std::string>>;

  ChildProcess() = default;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  /// Ends the program if it still runs (see Stop).
  ~ChildProcess() { Stop(); }

  /// Starts args[0] (a path) with args, this process's environment changed by
  /// env, and standard output and error appended to outputPath. keepFd, when
  /// not -1, stays open in the child under its own number. False when the
  /// program could not be started.
  bool Start(const std::vector<std::string>& args, const Env& env, const std::string& outputPath,
             int keepFd = -1);

  /// Waits up to timeoutMs for the program to end; its exit code, or -1 when
  /// it was killed by a signal; nullopt when it still runs.
  std::optional<int> Wait(int timeoutMs);

  /// Whether the program still runs.
  bool Running();

  /// Sends signal to the program; nothing when it does not run.
  void Signal(int signal);

  /// SIGTERM, then SIGKILL after 5 s; waits for the end. Nothing when not running.
  void Stop();

 private:
  pid_t mPid = 0;
  std::optional<int> mExit;
};
