/*
 * Turns a stop signal into a flag that stays set and a byte in a pipe that stays readable, since
 * nothing here takes it out.
 */
#include "tools/vyrplay/StopSignals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>

namespace {

std::atomic<bool> gStopSignalled{false};
int gWakePipe[2] = {-1, -1};

void OnStopSignal(int) {
  gStopSignalled = true;
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = write(gWakePipe[1], &byte, 1);
}

}  // namespace

void InstallStopSignals() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  // Non-blocking, so that a full pipe cannot hold up the handler; when no pipe can be made, the
  // flag alone tells of the signal.
  if (pipe2(gWakePipe, O_CLOEXEC | O_NONBLOCK) != 0) gWakePipe[0] = gWakePipe[1] = -1;
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &action, nullptr);
}

bool StopSignalled() { return gStopSignalled; }

int StopSignalFd() { return gWakePipe[0]; }
