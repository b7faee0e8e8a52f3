/*
 * Turns times in milliseconds and nanoseconds into display text and whole seconds, by integer
 * arithmetic throughout.
 */
#include "app/mainwindow/ClockText.h"

#include <algorithm>

#include <QDateTime>

QString MinutesSeconds(int64_t ms) {
  // Negative times count as 0. 65,000 ms gives "1:05", 3,725,000 ms "1:02:05".
  const int64_t s = std::max<int64_t>(ms, 0) / 1000;
  // From an hour on, hours first: a song can last years, and minutes by the million tell nobody anything.
  if (s >= 3600)
    return QStringLiteral("%1:%2:%3")
        .arg(s / 3600)
        .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
  return QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
}

int64_t SongLengthSeconds(int64_t ns) {
  constexpr int64_t kNsPerSecond = 1'000'000'000;
  // The remainder adds one second: 1,500,000,000 ns gives 2, exactly 2,000,000,000 stays 2.
  return std::max<int64_t>(ns, 0) / kNsPerSecond + (ns > 0 && ns % kNsPerSecond != 0);
}

QString StartText(int64_t msFromNow, const QDateTime& now) {
  constexpr int64_t kMinuteMs = 60'000;
  if (msFromNow < kMinuteMs / 2) return QStringLiteral("now");
  // Rounds to the nearest minute: 89,999 ms gives 1, 90,000 gives 2. From 3,570,000 ms it reaches
  // 60 and the clock time is shown.
  const int64_t minutes = (msFromNow + kMinuteMs / 2) / kMinuteMs;
  if (minutes < 60) return QStringLiteral("in %1 min").arg(minutes);
  return now.addMSecs(msFromNow).toString(QStringLiteral("HH:mm"));
}
