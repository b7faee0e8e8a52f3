/*
 * Draws a random PIN at construction and trades it for a token that Authorized later checks, with
 * a count of wrong tries deciding when TryPin stops comparing.
 */
#include "app/requests/HostPin.h"

#include <QRandomGenerator>

namespace requests {

bool SameBytes(const QByteArray& a, const QByteArray& b) {
  if (a.size() != b.size()) return false;
  unsigned char differ = 0;
  for (qsizetype i = 0; i < a.size(); ++i) differ |= static_cast<unsigned char>(a[i] ^ b[i]);
  return differ == 0;
}

HostPin::HostPin(Clock now) : mNow(std::move(now)) {
  mPin = QStringLiteral("%1").arg(QRandomGenerator::system()->bounded(1000000), 6, 10, QLatin1Char('0'));
}

HostPin::Login HostPin::TryPin(const QString& pin, QByteArray* token) {
  if (mNow() < mWaitEnds) return Login::kWait;
  if (!SameBytes(pin.toUtf8(), mPin.toUtf8())) {
    // Four wrong tries only count; the fifth starts the wait and clears the count.
    if (++mWrong >= kTriesBeforeWait) {
      mWrong = 0;
      mWaitEnds = mNow() + kWait;
    }
    return Login::kWrong;
  }
  mWrong = 0;
  // Made once, so a second login leaves earlier pages' tokens valid.
  if (mToken.isEmpty()) {
    quint32 words[8];
    QRandomGenerator::system()->fillRange(words);
    mToken = QByteArray(reinterpret_cast<const char*>(words), sizeof words).toHex();
  }
  *token = mToken;
  return Login::kAccepted;
}

bool HostPin::Authorized(const QByteArray& token) const {
  return !mToken.isEmpty() && SameBytes(token, mToken);
}

}  // namespace requests
