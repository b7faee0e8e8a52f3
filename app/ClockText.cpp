/*
 * Formats a time in milliseconds, taking negative ones as zero: 65,999 gives 1:05.
 */
#include "app/ClockText.h"

#include <algorithm>

QString MinutesSeconds(int64_t ms) {
  const int64_t s = std::max<int64_t>(ms, 0) / 1000;
  return QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
}
