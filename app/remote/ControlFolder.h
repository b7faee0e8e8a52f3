#pragma once
// Where the running player is reached: a folder of the user's own, closed to
// everyone else, holding the control socket and the lock the running player
// holds for its whole life.
#include <string>

namespace remote {

/// $XDG_RUNTIME_DIR/vyrplayer, else /tmp/vyrplayer-<uid>; made mode 0700 when
/// missing, brought to 0700 when it is the user's own. Empty, with the reason
/// in *whyNot, when it cannot be made or belongs to someone else (or is not a
/// folder): nothing of the player's control goes through a place another user
/// could reach.
std::string ControlFolder(std::string* whyNot);

/// The control socket's path in folder.
std::string SocketPath(const std::string& folder);

/// The running player's lock: held while this object lives; the system lets
/// it go when the process ends, however it ends, so a player killed leaves
/// nothing that holds the next one back.
class InstanceLock {
 public:
  /// Takes the lock in folder without waiting; Held() is false when another
  /// process holds it (a player runs or is starting) or the file cannot be opened.
  explicit InstanceLock(const std::string& folder);
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;
  bool Held() const { return mFd >= 0; }

 private:
  int mFd = -1;
};

/// True while another process holds the lock in folder.
bool PlayerRunning(const std::string& folder);

}  // namespace remote
