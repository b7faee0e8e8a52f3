#pragma once
// One player per user: a start either becomes the user's player, holding the
// instance lock and serving the control socket, or hands the songs it was
// given to the player that runs and ends.
#include <memory>
#include <string>

#include "app/remote/RemoteProtocol.h"

class PlayerSession;
class QueuePlayer;

namespace remote {

class InstanceLock;
class RemoteServer;

class PlayerInstance {
 public:
  /// Takes the lock, or hands handOver (the songs given, to open or to
  /// enqueue; none: nothing to hand over) to the running player. Without a
  /// usable control folder the player runs alone, as before, and says so.
  explicit PlayerInstance(const Request& handOver);
  ~PlayerInstance();
  PlayerInstance(const PlayerInstance&) = delete;
  PlayerInstance& operator=(const PlayerInstance&) = delete;

  /// True when another player runs and this process should end with ExitCode().
  bool HandedOver() const { return mHandedOver; }
  int ExitCode() const { return mExitCode; }

  /// Serves the control socket over queue and session, which outlive StopServing.
  void Serve(QueuePlayer& queue, PlayerSession& session);
  /// No request is carried out from here on; the lock stays until this object goes.
  void StopServing();

 private:
  std::string mFolder;
  std::unique_ptr<InstanceLock> mLock;
  std::unique_ptr<RemoteServer> mServer;
  bool mHandedOver = false;
  int mExitCode = 0;
};

}  // namespace remote
