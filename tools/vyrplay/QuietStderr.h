#pragma once
// Keeps standard error quiet while the sound libraries are probed: ALSA and
// JACK print their own complaints about every output they do not find, which
// would bury the one line the player says about it.
class QuietStderr {
 public:
  QuietStderr();
  ~QuietStderr();
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int mSaved = -1;
};
