#pragma once
// The host's PIN for the request page: a new random one each time the server
// starts, compared in constant time; a few wrong tries in a row make every
// try wait. A right PIN gives a random token the page sends with each host
// action.
#include <chrono>
#include <functional>

#include <QByteArray>
#include <QString>

namespace requests {

class HostPin {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  explicit HostPin(Clock now = [] { return std::chrono::steady_clock::now(); });

  /// Six digits.
  const QString& Pin() const { return mPin; }

  enum class Login { kAccepted, kWrong, kWait };
  /// kAccepted gives the token in *token; kWait while tries are refused.
  Login TryPin(const QString& pin, QByteArray* token);
  /// True for the token of an accepted PIN (constant time).
  bool Authorized(const QByteArray& token) const;

  static constexpr int kTriesBeforeWait = 5;
  static constexpr std::chrono::seconds kWait{30};

 private:
  Clock mNow;
  QString mPin;
  QByteArray mToken;  // empty until the PIN was given
  int mWrong = 0;
  std::chrono::steady_clock::time_point mWaitEnds{};
};

/// True when a and b hold the same bytes; the time taken depends on their sizes only.
bool SameBytes(const QByteArray& a, const QByteArray& b);

}  // namespace requests
