#pragma once
// One JACK test at a time on the machine. Every JACK server and client of a
// user shares one metadata database (/dev/shm/jack_db-<uid>), which every
// client opens, creating it when missing, and which a server deletes as it
// exits. A server exiting while another process opens the database leaves it
// half made, and from then on every JACK client crashes as it opens (SIGBUS)
// until the files are removed. So a test that starts a server or opens a client
// holds this lock from before its first client until its server has ended.
// ctest knows it too (RESOURCE_LOCK, see tests/CMakeLists.txt), so it never
// runs two such tests at once; the lock also covers other runs on the machine
// and benchmarks. Header-only.
#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <string>

class JackTestLock {
 public:
  /// Waits until no other JACK test of this user runs, then holds the lock.
  JackTestLock() {
    const std::string path = "/tmp/vyrtest-jack-" + std::to_string(getuid()) + ".lock";
    mFd = open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
    while (mFd >= 0 && flock(mFd, LOCK_EX) != 0 && errno == EINTR) {
    }
  }
  JackTestLock(const JackTestLock&) = delete;
  JackTestLock& operator=(const JackTestLock&) = delete;
  ~JackTestLock() {
    if (mFd >= 0) close(mFd);
  }

  /// The locked file; a child process that keeps it open holds the lock with
  /// this one until both have let go.
  int Fd() const { return mFd; }

 private:
  int mFd = -1;
};
