#pragma once
// The running player's end of the control socket: each connection brings one
// request from a command line (vyrplayer FILE..., --enqueue, --queue, --next,
// --pause, --stop), carried out through the queue and the session on the
// user-interface thread, and one reply. Only the user who runs the player is
// served.
#include <sys/types.h>

#include <functional>
#include <optional>

#include <QJsonObject>
#include <QLocalServer>
#include <QObject>
#include <QString>

#include "app/remote/RemoteProtocol.h"

class PlayerSession;
class QLocalSocket;
class QueuePlayer;

namespace remote {

/// The user on the other end of a connected local socket (SO_PEERCRED); none
/// when the system does not say.
std::optional<uid_t> SocketPeerUid(qintptr descriptor);

class RemoteServer : public QObject {
 public:
  using PeerUid = std::function<std::optional<uid_t>(qintptr descriptor)>;

  /// peerUid tells who is on the other end of a connection (tests put
  /// another user there).
  RemoteServer(QueuePlayer& queue, PlayerSession& session, PeerUid peerUid = SocketPeerUid);

  /// Listens at path, mode 0700; a socket left there by a player that was
  /// killed is removed first (the caller holds the instance lock, so no
  /// player listens there). False with the reason when it cannot.
  bool Listen(const QString& path, QString* whyNot);

  /// A connection gets this long to send its request.
  static constexpr int kRequestTimeoutMs = 10000;

 private:
  void Serve(QLocalSocket* connection);
  void Read(QLocalSocket* connection);
  QJsonObject Carry(const Request& request);
  QJsonObject QueueReply() const;

  QueuePlayer& mQueue;
  PlayerSession& mSession;
  PeerUid mPeerUid;
  QLocalServer mServer;
};

}  // namespace remote
