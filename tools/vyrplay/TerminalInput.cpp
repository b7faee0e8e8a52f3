#include "tools/vyrplay/TerminalInput.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace {

std::atomic<bool> gInterrupted{false};
int gWakePipe[2] = {-1, -1};

void OnStopSignal(int) {
  gInterrupted = true;
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = write(gWakePipe[1], &byte, 1);
}

void InstallStopSignals() {
  if (gWakePipe[0] >= 0) return;
  if (pipe2(gWakePipe, O_CLOEXEC | O_NONBLOCK) != 0) gWakePipe[0] = gWakePipe[1] = -1;
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &action, nullptr);
}

}  // namespace

TerminalInput::TerminalInput() {
  InstallStopSignals();
  if (isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &mSaved) == 0) {
    termios raw = mSaved;
    raw.c_lflag &= ~(ICANON | ECHO);
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    mRaw = tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0;
  }
}

TerminalInput::~TerminalInput() {
  if (mRaw) tcsetattr(STDIN_FILENO, TCSANOW, &mSaved);
}

bool TerminalInput::Interrupted() { return gInterrupted; }

Key TerminalInput::Wait(int ms) {
  if (gInterrupted) return Key::kInterrupt;
  pollfd fds[2] = {{gWakePipe[0], POLLIN, 0}, {mRaw ? STDIN_FILENO : -1, POLLIN, 0}};
  if (poll(fds, 2, ms) <= 0) return gInterrupted ? Key::kInterrupt : Key::kNone;
  if (gInterrupted) return Key::kInterrupt;
  if (!(fds[1].revents & POLLIN)) return Key::kNone;
  char bytes[16];
  const ssize_t n = read(STDIN_FILENO, bytes, sizeof bytes);
  return n > 0 ? Decode(bytes, static_cast<int>(n)) : Key::kNone;
}

Key TerminalInput::Decode(const char* bytes, int n) const {
  if (n >= 3 && bytes[0] == '\033' && bytes[1] == '[') {
    if (bytes[2] == 'D') return Key::kBack;
    if (bytes[2] == 'C') return Key::kForward;
    return Key::kNone;
  }
  switch (bytes[0]) {
    case ' ':
      return Key::kPause;
    case 'q':
    case 'Q':
      return Key::kQuit;
    default:
      return Key::kNone;
  }
}
