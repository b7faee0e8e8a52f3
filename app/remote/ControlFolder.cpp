/*
 * Finds or makes the user's control folder, names the socket and lock file in it, and uses flock
 * to tell whether a player runs. ControlFolder comes first: the other functions take its result as
 * given and do not check it again. The lock file is not deleted here, so its presence means
 * nothing; what counts is whether a process holds the lock on it.
 */
#include "app/remote/ControlFolder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace remote {

namespace {

constexpr mode_t kPrivate = 0700;

std::string Base() {
  // Only an absolute runtime folder counts: a relative one would follow the current folder.
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && runtime[0] == '/')
    return std::string(runtime) + "/vyrplayer";
  return "/tmp/vyrplayer-" + std::to_string(geteuid());
}

}  // namespace

std::string ControlFolder(std::string* whyNot) {
  const std::string folder = Base();
  // A folder left by an earlier run is no failure; it goes through the same checks below as a new
  // one.
  if (mkdir(folder.c_str(), kPrivate) != 0 && errno != EEXIST) {
    *whyNot = "the folder " + folder + " cannot be made: " + std::strerror(errno);
    return {};
  }
  // lstat: a link planted in /tmp by someone else is not followed.
  struct stat info {};
  if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    *whyNot = folder + " is not a folder";
    return {};
  }
  if (info.st_uid != geteuid()) {
    *whyNot = folder + " belongs to another user";
    return {};
  }
  // The mask includes the setuid, setgid and sticky bits, so 02700 also counts as different and is
  // reset.
  if ((info.st_mode & 07777) != kPrivate && chmod(folder.c_str(), kPrivate) != 0) {
    *whyNot = "the folder " + folder + " cannot be closed to other users: " + std::strerror(errno);
    return {};
  }
  return folder;
}

std::string SocketPath(const std::string& folder) { return folder + "/control"; }

namespace {
std::string LockPath(const std::string& folder) { return folder + "/lock"; }
}  // namespace

InstanceLock::InstanceLock(const std::string& folder) {
  // O_CLOEXEC matters for the lock: a program started by the player would otherwise inherit the
  // descriptor and keep the lock after the player ended.
  mFd = open(LockPath(folder).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (mFd >= 0 && flock(mFd, LOCK_EX | LOCK_NB) != 0) {
    close(mFd);
    mFd = -1;
  }
}

InstanceLock::~InstanceLock() {
  if (mFd >= 0) close(mFd);
}

bool PlayerRunning(const std::string& folder) {
  const int fd = open(LockPath(folder).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  // A shared lock lets several askers test at once without taking each other for a player. Only
  // EWOULDBLOCK counts as held; a lock gained here goes again with the close.
  const bool held = flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  close(fd);
  return held;
}

}  // namespace remote
