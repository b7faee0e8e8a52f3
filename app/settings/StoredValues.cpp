/*
 * Tests values read from the settings file against fixed limits: a bad placement is refused, a
 * font height is pulled into range, and an unknown boolean gives way to the fallback.
 */
#include "app/settings/StoredValues.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

bool Coordinate(int64_t v) { return v >= -kMaxPlacementCoordinate && v <= kMaxPlacementCoordinate; }
bool Size(int64_t v) { return v >= kMinPlacementSize && v <= kMaxPlacementSize; }

}  // namespace

bool UsablePlacement(const WINDOWPLACEMENT& p) {
  if (p.length != kWindowPlacementLength) return false;
  const RECT32& r = p.rcNormalPosition;
  // In 64 bits: stored values near the 32-bit limits must not overflow here.
  const int64_t width = int64_t{r.right} - r.left;
  const int64_t height = int64_t{r.bottom} - r.top;
  return Size(width) && Size(height) && Coordinate(r.left) && Coordinate(r.top) && Coordinate(r.right) &&
         Coordinate(r.bottom);
}

LOGFONTA ReadableFont(const LOGFONTA& f) {
  LOGFONTA readable = f;
  if (f.lfHeight == 0) return readable;
  // In 64 bits because the lowest int32_t has no positive counterpart. A height of -2 becomes -6,
  // and 900 becomes 500.
  const int64_t magnitude = std::clamp<int64_t>(std::llabs(int64_t{f.lfHeight}), kMinFontPixels, kMaxFontPixels);
  readable.lfHeight = static_cast<int32_t>(f.lfHeight < 0 ? -magnitude : magnitude);
  return readable;
}

bool StoredBool(const QVariant& value, bool fallback) {
  // toBool() on a text would take "maybe" as true, so the type is tested first.
  if (value.typeId() == QMetaType::Bool) return value.toBool();
  if (value.typeId() != QMetaType::QString) return fallback;
  const QString text = value.toString();
  if (text == QLatin1String("true")) return true;
  if (text == QLatin1String("false")) return false;
  return fallback;
}
