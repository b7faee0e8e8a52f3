/*
 * Points standard error at /dev/null for the object's lifetime, then restores the saved
 * descriptor; if saving it fails, nothing is redirected.
 */
#include "tools/vyrplay/QuietStderr.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

QuietStderr::QuietStderr() {
  std::fflush(stderr);
  const int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (devNull < 0) return;
  mSaved = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
  if (mSaved >= 0) dup2(devNull, STDERR_FILENO);
  close(devNull);
}

QuietStderr::~QuietStderr() {
  if (mSaved < 0) return;
  // Flushed before restoring, so text buffered meanwhile still goes to /dev/null.
  std::fflush(stderr);
  dup2(mSaved, STDERR_FILENO);
  close(mSaved);
}
