/*
 * Sends one JSON line over a Unix stream socket and blocks until one JSON line comes back.
 * Connecting and waiting for the reply share a single deadline, set before the first try. Callers
 * get kNoPlayer when connecting fails and nobody holds the lock, and kFailed with a reason for
 * other trouble. kAnswered says only that a JSON object came back; it may still be a refusal.
 */
#include "app/remote/RemoteClient.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include <QJsonDocument>
#include <QJsonParseError>

#include "app/remote/ControlFolder.h"

namespace remote {

namespace {

// A player under load may take long to start or to answer; the user can always press Ctrl-C.
constexpr auto kPatience = std::chrono::seconds(60);

// Closes the connection on every return from Ask once connected; copying is barred so that it is
// closed only once.
class Fd {
 public:
  explicit Fd(int fd) : mFd(fd) {}
  ~Fd() {
    if (mFd >= 0) close(mFd);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int Get() const { return mFd; }

 private:
  int mFd;
};

// Stops at 0, because poll takes a negative timeout as waiting without end.
int MillisecondsLeft(std::chrono::steady_clock::time_point end) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

Answer Failed(const QString& why) {
  Answer answer;
  answer.whyNot = why;
  return answer;
}

}  // namespace

Answer Ask(const std::string& folder, const Request& request) {
  const std::string path = SocketPath(folder);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The >= keeps a byte for the closing zero: where sun_path has 108 bytes, the longest path that
  // fits has 107.
  if (path.size() >= sizeof address.sun_path) return Failed(QStringLiteral("the control socket's path is too long"));
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);

  const auto end = std::chrono::steady_clock::now() + kPatience;
  int connected = -1;
  // Each try uses a new socket, as one whose connect failed cannot be relied on for another. After
  // a failure the lock decides: held means the player may still be starting, so try again in 50
  // ms; free means there is nobody to wait for.
  for (;;) {
    connected = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (connected < 0) return Failed(QString::fromLocal8Bit(std::strerror(errno)));
    if (connect(connected, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) break;
    close(connected);
    connected = -1;
    if (!PlayerRunning(folder)) {
      Answer none;
      none.reach = Answer::Reach::kNoPlayer;
      return none;
    }
    if (MillisecondsLeft(end) == 0) return Failed(QStringLiteral("the running player does not answer"));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  const Fd socketFd(connected);

  const QByteArray out = EncodeRequest(request);
  // send may take only part of the bytes, so the loop goes on from where it stopped. MSG_NOSIGNAL
  // makes a closed connection an error here instead of a SIGPIPE that would end the process.
  for (qsizetype sent = 0; sent < out.size();) {
    const ssize_t n = send(socketFd.Get(), out.constData() + sent, size_t(out.size() - sent), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return Failed(QStringLiteral("the running player closed the connection"));
    sent += n;
  }

  QByteArray in;
  // The reply may come in pieces; its newline marks the end. Each poll gets only the time left, so
  // slow pieces do not extend the deadline.
  while (!in.contains('\n')) {
    pollfd ready{socketFd.Get(), POLLIN, 0};
    const int waited = poll(&ready, 1, MillisecondsLeft(end));
    if (waited < 0 && errno == EINTR) continue;
    if (waited <= 0) return Failed(QStringLiteral("the running player does not answer"));
    char buffer[4096];
    const ssize_t n = recv(socketFd.Get(), buffer, sizeof buffer, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return Failed(QStringLiteral("the running player closed the connection without an answer"));
    in.append(buffer, n);
    // Checked after each piece, so a reply without a newline cannot grow without bound.
    if (in.size() > kMaxMessageBytes) return Failed(QStringLiteral("the running player's answer is too long"));
  }
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(in.left(in.indexOf('\n')), &error);
  if (error.error != QJsonParseError::NoError || !document.isObject())
    return Failed(QStringLiteral("the running player's answer cannot be read"));
  Answer answer;
  answer.reach = Answer::Reach::kAnswered;
  answer.reply = document.object();
  return answer;
}

}  // namespace remote
