#pragma once
// What the request page asks of the player, over HTTP: the page itself, the
// library's search, a guest's request joining the rotation (or waiting for
// the host), the rotation and the song now playing; the host's actions with
// the token the PIN gives. Each call is checked here whole (method, Host,
// size, JSON shape, rate), so that the server around it only carries bytes.
// Runs on the user-interface thread, where the queue lives.
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <vector>

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QUrlQuery>

#include "app/requests/HostPin.h"

class LibraryDb;
class PlayerSession;
class QueuePlayer;

namespace requests {

/// One HTTP request as the server read it.
struct Call {
  QByteArray method;  // "GET", "POST", ...
  QString path;       // decoded, without the query
  QUrlQuery query;
  QByteArray host;           // the Host header
  QByteArray authorization;  // the Authorization header
  QByteArray body;
  QString peer;  // the client's address
};

struct Reply {
  int status = 200;
  QByteArray type;  // Content-Type
  QByteArray body;
  bool events = false;  // the server keeps the connection and sends State() as it changes
};

/// A guest's request waiting for the host.
struct PendingRequest {
  int64_t id = 0;
  int64_t song = 0;
  QString singer, title, artist, path;
};

class RequestApi {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  struct Parts {
    QueuePlayer& queue;
    PlayerSession* session = nullptr;  // nil: nothing plays (tests of the routes alone)
    std::function<LibraryDb*()> library;
    /// The line of lyrics being sung; empty for none.
    std::function<QString()> lyricLine = {};
    /// The Host headers the page may be reached under ("192.168.1.5:8080"...).
    std::function<QStringList()> hosts = {};
    Clock now = [] { return std::chrono::steady_clock::now(); };
  };
  RequestApi(Parts parts, HostPin& pin);

  Reply Handle(const Call& call);
  /// What the page shows live: {"now": ..., "rotation": ...} as /api/now and /api/rotation give them.
  QByteArray State() const;

  /// Guests' requests wait for the host's approval (off: they join at once).
  void SetApprovalNeeded(bool on) { mApproval = on; }
  bool ApprovalNeeded() const { return mApproval; }
  const std::vector<PendingRequest>& Pending() const { return mPending; }
  /// Called when a request waits, or no longer does.
  void OnPendingChanged(std::function<void()> changed) { mPendingChanged = std::move(changed); }

  static constexpr qsizetype kMaxBodyBytes = 4096;
  static constexpr int kMaxSingerChars = 40;
  static constexpr int kMaxQueryChars = 100;
  static constexpr int kRequestsPerMinute = 5;
  static constexpr int kSearchesPerTenSeconds = 50;
  static constexpr int kMaxPending = 200;

 private:
  Reply Page(const QString& path) const;
  Reply Search(const Call& call);
  Reply Languages();
  Reply Request(const QString& peer, const QJsonObject& body);
  Reply Rotation() const;
  Reply Now() const;
  Reply Login(const QJsonObject& body);
  Reply Host(const QString& action, const QJsonObject& body);
  bool Allowed(const QString& peer, std::map<QString, std::deque<std::chrono::steady_clock::time_point>>& log,
               int most, std::chrono::seconds within);
  void PendingChanged() const;

  Parts mParts;
  HostPin& mPin;
  bool mApproval = false;
  std::vector<PendingRequest> mPending;
  int64_t mNextPending = 1;
  std::function<void()> mPendingChanged;
  std::map<QString, std::deque<std::chrono::steady_clock::time_point>> mRequestLog, mSearchLog;
};

}  // namespace requests
