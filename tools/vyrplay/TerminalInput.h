#pragma once
// The player's keys and its stop signals. Keys are read from standard input
// when it is a terminal, put in raw mode (no echo, no line editing) for the
// object's lifetime; SIGINT, SIGTERM and SIGHUP become a Quit that the main
// loop sees like a key, so that playback stops cleanly.
#include <termios.h>

enum class Key { kNone, kPause, kBack, kForward, kQuit, kInterrupt };

class TerminalInput {
 public:
  TerminalInput();
  ~TerminalInput();
  TerminalInput(const TerminalInput&) = delete;
  TerminalInput& operator=(const TerminalInput&) = delete;

  /// The next key, waiting up to ms milliseconds: Space pauses and continues,
  /// Left and Right seek, q quits; kInterrupt once a stop signal has come
  /// (and from then on); kNone when nothing came in time.
  Key Wait(int ms);
  /// True once a stop signal has come.
  static bool Interrupted();

 private:
  Key Decode(const char* bytes, int n) const;

  bool mRaw = false;
  termios mSaved{};
};
