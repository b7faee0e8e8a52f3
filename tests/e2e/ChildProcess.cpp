/*
 * Runs one program at a time as a child process, with a changed environment and its output
 * appended to a file. Start sets mPid; Wait, which Running and Stop go through, reaps the child,
 * clears mPid and keeps the exit status in mExit for later calls.
 */
#include "tests/e2e/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

bool ChildProcess::Start(const std::vector<std::string>& args, const Env& env, const std::string& outputPath,
                         int keepFd) {
  if (args.empty() || mPid > 0) return false;
  // Everything the child needs is prepared before fork: after it, only
  // async-signal-safe calls.
  std::vector<std::string> environment;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    // A name in env drops the inherited entry; the loop below adds it back only with a value, so
    // nullopt unsets the variable.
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
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // If the parent died before prctl took effect, no death signal will come, so a changed parent
    // id ends the child here.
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

std::optional<int> ChildProcess::Wait(int timeoutMs) {
  if (mExit) return mExit;
  if (mPid <= 0) return std::nullopt;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  // The body runs at least once, so Wait(0) still notices a child that has ended.
  do {
    int status = 0;
    if (waitpid(mPid, &status, WNOHANG) == mPid) {
      mPid = 0;
      // A child ended by a signal has no exit status and gives -1.
      mExit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      return mExit;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  } while (std::chrono::steady_clock::now() < end);
  return std::nullopt;
}

bool ChildProcess::Running() { return mPid > 0 && !Wait(0); }

void ChildProcess::Signal(int signal) {
  if (mPid > 0) kill(mPid, signal);
}

void ChildProcess::Stop() {
  if (mPid <= 0) return;
  const pid_t pid = mPid;
  kill(pid, SIGTERM);
  if (Wait(5000)) return;
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  mPid = 0;
}
