#pragma once
// A program started by a test, with environment changes of its own, standard
// output and error in a file, ended by its PID. It gets deathSignal when the
// test program ends,
// also when the test crashes, so nothing is left running. Header-only: the
// JACK test server, which benchmarks use too, runs jackd with it.
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class ChildProcess {
 public:
  /// Environment changes: a value sets the variable, nullopt removes it.
  using Env = std::map<std::string, std::optional<std::string>>;

  /// SIGKILL by default; SIGTERM for a program that must clean up (jackd
  /// removes its shared memory).
  explicit ChildProcess(int deathSignal = SIGKILL) : mDeathSignal(deathSignal) {}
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
  int mDeathSignal;
  pid_t mPid = 0;
  std::optional<int> mExit;
};

inline bool ChildProcess::Start(const std::vector<std::string>& args, const Env& env, const std::string& outputPath,
                                int keepFd) {
  if (args.empty() || mPid > 0) return false;
  // Everything the child needs is prepared before fork: after it, only
  // async-signal-safe calls.
  std::vector<std::string> environment;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    if (!env.count(entry.substr(0, entry.find('=')))) environment.push_back(entry);
  }
  for (const auto& [name, value] : env)
    if (value) environment.push_back(name + "=" + *value);
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::vector<std::string> argStore = args;
  std::vector<char*> argv;
  for (std::string& arg : argStore) argv.push_back(arg.data());
  argv.push_back(nullptr);

  const int out = open(outputPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (out < 0) return false;
  const pid_t parent = getpid();
  mExit.reset();
  mPid = fork();
  if (mPid == 0) {
    prctl(PR_SET_PDEATHSIG, mDeathSignal);
    if (getppid() != parent) _exit(127);
    dup2(out, 1);
    dup2(out, 2);
    if (keepFd >= 0) fcntl(keepFd, F_SETFD, 0);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  close(out);
  if (mPid < 0) {
    mPid = 0;
    return false;
  }
  return true;
}

inline std::optional<int> ChildProcess::Wait(int timeoutMs) {
  if (mExit) return mExit;
  if (mPid <= 0) return std::nullopt;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  do {
    int status = 0;
    if (waitpid(mPid, &status, WNOHANG) == mPid) {
      mPid = 0;
      mExit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      return mExit;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  } while (std::chrono::steady_clock::now() < end);
  return std::nullopt;
}

inline bool ChildProcess::Running() { return mPid > 0 && !Wait(0); }

inline void ChildProcess::Signal(int signal) {
  if (mPid > 0) kill(mPid, signal);
}

inline void ChildProcess::Stop() {
  if (mPid <= 0) return;
  const pid_t pid = mPid;
  kill(pid, SIGTERM);
  if (Wait(5000)) return;
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  mPid = 0;
}
