/*
 * Measures a font once and scales layout rectangles by the result.
 */
#include "app/DialogUnits.h"

#include <QApplication>
#include <QFontMetrics>

namespace {
// a * b / c rounded to the nearest integer, as dialog-unit conversion rounds.
int MulDivRound(int a, int b, int c) {
  // The product is widened before multiplying so it cannot overflow int. Half the divisor rounds
  // halves away from zero: 5 * 6 / 4 becomes (30 + 2) / 4 = 8.
  const long long p = static_cast<long long>(a) * b;
  return static_cast<int>(p >= 0 ? (p + c / 2) / c : (p - c / 2) / c);
}
}  // namespace

QFont DialogFont() {
  QFont f = QApplication::font();
  f.setPointSize(8);
  return f;
}

DialogBaseUnits BaseUnitsOf(const QFont& f) {
  const QFontMetrics m(f);
  const int letters = m.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  // Halves round up: 338 pixels give 13, then 14 / 2 = 7.
  return {(letters / 26 + 1) / 2, m.height()};
}

QRect DluToPixels(const DialogBaseUnits& units, int x, int y, int width, int height) {
  return QRect(MulDivRound(x, units.x, 4), MulDivRound(y, units.y, 8), MulDivRound(width, units.x, 4),
               MulDivRound(height, units.y, 8));
}
