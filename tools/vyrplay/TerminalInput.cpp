/*
 * Waits on the stop pipe and the keyboard in one poll, and turns the bytes read into one key. A
 * stop signal goes before a key: the flag is asked before and after the poll.
 */
#include "tools/vyrplay/TerminalInput.h"

#include <poll.h>
#include <unistd.h>

#include "tools/vyrplay/StopSignals.h"


TerminalInput::TerminalInput() {
  InstallStopSignals();
  if (isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &mSaved) == 0) {
    termios raw = mSaved;
    raw.c_lflag &= ~(ICANON | ECHO);
    // With both at 0 a read returns at once, so that the waiting is left to poll.
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    mRaw = tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0;
  }
}

TerminalInput::~TerminalInput() {
  if (mRaw) tcsetattr(STDIN_FILENO, TCSANOW, &mSaved);
}

bool TerminalInput::Interrupted() { return StopSignalled(); }

Key TerminalInput::Wait(int ms) {
  if (StopSignalled()) return Key::kInterrupt;
  // poll passes over a descriptor of -1, so without a terminal or a pipe Wait still lasts its ms.
  pollfd fds[2] = {{StopSignalFd(), POLLIN, 0}, {mRaw ? STDIN_FILENO : -1, POLLIN, 0}};
  // A signal can make poll fail with EINTR, hence the second look at the flag.
  if (poll(fds, 2, ms) <= 0) return StopSignalled() ? Key::kInterrupt : Key::kNone;
  if (StopSignalled()) return Key::kInterrupt;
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
