/*
 * Answers command-line requests that reach the running player through a local socket. Listen opens
 * the socket, and the handler set in the constructor passes each new connection to Serve, which
 * drops peers whose user id differs from the player's own. Read then waits for one full line, has
 * Carry act on the queue or the session, writes one reply and starts the disconnect. Each
 * connection holds its own state in the "answered" property and is deleted once disconnected.
 */
#include "app/remote/RemoteServer.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include <QFile>
#include <QJsonArray>
#include <QLocalSocket>
#include <QTimer>

#include "app/queue/QueuePlayer.h"
#include "app/SongTitle.h"
#include "session/PlayerSession.h"

namespace remote {

std::optional<uid_t> SocketPeerUid(qintptr descriptor) {
  ucred peer{};
  socklen_t size = sizeof peer;
  // The kernel writes back the length it filled in; another size means peer is not a whole ucred,
  // so its uid is not used.
  if (getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || size != sizeof peer)
    return std::nullopt;
  return peer.uid;
}

namespace {

QJsonObject Done() { return {{QStringLiteral("ok"), true}}; }

void Complain(const QString& text) {
  std::fprintf(stderr, "vyrplayer: %s\n", text.toLocal8Bit().constData());
  std::fflush(stderr);
}

}  // namespace

RemoteServer::RemoteServer(QueuePlayer& queue, PlayerSession& session, PeerUid peerUid)
    : mQueue(queue), mSession(session), mPeerUid(std::move(peerUid)) {
  connect(&mServer, &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* connection = mServer.nextPendingConnection()) Serve(connection);
  });
}

bool RemoteServer::Listen(const QString& path, QString* whyNot) {
  // A socket file left behind would make listen fail with the address in use.
  QLocalServer::removeServer(path);
  // Set before listen, which creates the socket with these options.
  mServer.setSocketOptions(QLocalServer::UserAccessOption);
  if (!mServer.listen(path)) {
    *whyNot = mServer.errorString();
    return false;
  }
  // The folder is closed to others already; the socket is too, whatever the umask left.
  chmod(QFile::encodeName(path).constData(), 0700);
  return true;
}

void RemoteServer::Serve(QLocalSocket* connection) {
  connect(connection, &QLocalSocket::disconnected, connection, &QObject::deleteLater);
  const std::optional<uid_t> peer = mPeerUid(connection->socketDescriptor());
  if (!peer || *peer != geteuid()) {
    Complain(peer ? QStringLiteral("a control request of user %1 was refused").arg(*peer)
                  : QStringLiteral("a control request of an unknown user was refused"));
    connection->abort();
    connection->deleteLater();
    return;
  }
  // A peer that connects and says nothing is not kept for ever.
  QTimer::singleShot(kRequestTimeoutMs, connection, [connection] { connection->abort(); });
  connect(connection, &QLocalSocket::readyRead, this, [this, connection] { Read(connection); });
  // Bytes may have arrived before readyRead was connected, with no further signal to announce
  // them, so look once now.
  Read(connection);
}

void RemoteServer::Read(QLocalSocket* connection) {
  // disconnectFromServer lets the reply drain first, so more bytes can still come in; they are
  // thrown away, and a connection gets one reply at most.
  if (connection->property("answered").toBool()) {
    connection->readAll();
    return;
  }
  // Peeking leaves a partial line in the buffer for the next readyRead. The extra byte tells a
  // full message from an overlong one: 1048576 bytes without a newline still wait, 1048577 are
  // refused.
  const QByteArray pending = connection->peek(remote::kMaxMessageBytes + 1);
  const qsizetype end = pending.indexOf('\n');
  QJsonObject reply;
  if (end < 0) {
    if (pending.size() <= kMaxMessageBytes) return;  // more to come
    reply = Refusal(QStringLiteral("the request is too long"));
  } else {
    const QByteArray line = connection->read(end + 1).chopped(1);
    QString whyNot;
    const std::optional<Request> request = DecodeRequest(line, &whyNot);
    reply = request ? Carry(*request) : Refusal(whyNot);
  }
  connection->setProperty("answered", true);
  connection->write(EncodeReply(reply));
  connection->disconnectFromServer();
}

QJsonObject RemoteServer::Carry(const Request& request) {
  switch (request.command) {
    case Command::kOpen:
      mQueue.Open(request.paths);
      return Done();
    case Command::kEnqueue:
      mQueue.Enqueue(request.paths, request.singer);
      return Done();
    case Command::kQueue: {
      QJsonObject reply = Done();
      reply.insert(QStringLiteral("queue"), QueueReply());
      return reply;
    }
    case Command::kNext:
      if (!mQueue.PlayNext()) return Refusal(QStringLiteral("the queue has no next song"));
      return Done();
    case Command::kPause:
      if (!mSession.Active()) return Refusal(QStringLiteral("no song is playing"));
      mSession.PauseOrContinue();
      return Done();
    case Command::kStop:
      mSession.Stop();
      return Done();
  }
  return Refusal(QStringLiteral("unknown command"));
}

QJsonObject RemoteServer::QueueReply() const {
  const playlist::SongQueue& queue = mQueue.Queue();
  QJsonArray songs;
  for (size_t i = 0; i < queue.Size(); ++i) {
    const playlist::QueuedSong& song = queue.At(i);
    songs.append(QJsonObject{
        {QStringLiteral("position"), static_cast<int>(i + 1)},
        {QStringLiteral("singer"), QString::fromStdString(song.singer)},
        {QStringLiteral("title"), QueuedSongTitle(song)},
        {QStringLiteral("seconds"), song.seconds},
        {QStringLiteral("path"), QFile::decodeName(song.path.c_str())},
    });
  }
  // Positions go out counted from 1 while the queue counts from 0: a current index of 2 is sent as
  // 3, and no current song as JSON null.
  const auto current = queue.Current();
  return {{QStringLiteral("current"), current ? QJsonValue(static_cast<int>(*current + 1)) : QJsonValue()},
          {QStringLiteral("songs"), songs}};
}

}  // namespace remote
