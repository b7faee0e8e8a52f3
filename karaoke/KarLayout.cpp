#include "karaoke/KarLayout.h"

#include <algorithm>
#include <functional>

#include <QFontMetricsF>

#include "karaoke/LineBreaker.h"

namespace {

constexpr int kReadablePixels = 16;

/// The largest size in 1..hi for which fits holds (fits is monotone: true up
/// to some size, false above); 1 when none.
int LargestFitting(int hi, const std::function<bool(int)>& fits) {
  // While the loop runs, hi is known to fail and lo either fits or is still 1. Size 1 is returned
  // without being tested on its own.
  int lo = 1;
  if (fits(hi)) return hi;
  while (hi - lo > 1) {
    const int mid = (lo + hi) / 2;
    (fits(mid) ? lo : hi) = mid;
  }
  return lo;
}

}  // namespace

KarSizeRange SizeRangeFor(int largestPixels) {
  // 40 gives 40 down to 20, 24 gives 24 down to 16, and 10 gives 10 for both.
  const int largest = std::max(1, largestPixels);
  return {largest, std::min(largest, std::max(kReadablePixels, largest / 2))};
}

int FitPixelSize(QFont font, const std::vector<QString>& lines, QSizeF room, KarSizeRange range, int rows) {
  auto metricsAt = [&](int px) {
    font.setPixelSize(px);
    return QFontMetricsF(font);
  };
  const int byWidth = LargestFitting(range.largest, [&](int px) {
    const QFontMetricsF m = metricsAt(px);
    return std::all_of(lines.begin(), lines.end(),
                       [&](const QString& line) { return m.horizontalAdvance(line) <= room.width(); });
  });
  const int byHeight = LargestFitting(range.largest, [&](int px) { return rows * metricsAt(px).lineSpacing() <= room.height(); });
  // Height has the last word: with smallest 20 and byWidth 12, a byHeight of 30 gives 20, but a
  // byHeight of 15 gives 15.
  return std::min(std::max(byWidth, range.smallest), byHeight);
}

std::vector<int> BalancedBreaks(const QString& line, const QFontMetricsF& metrics, qreal width) {
  std::vector<bool> spaces(line.size());
  for (int i = 0; i < line.size(); ++i) spaces[i] = line[i] == QLatin1Char(' ');
  const std::vector<RowSpan> rows = BreakLine(
      spaces, [&](int from, int to) { return metrics.horizontalAdvance(line.mid(from, to - from)); }, width);
  // A cut inside a word has no space to turn into a break: the control wraps the word itself.
  std::vector<int> breaks;
  for (size_t r = 1; r < rows.size(); ++r)
    if (rows[r - 1].end < rows[r].begin) breaks.push_back(rows[r - 1].end);
  return breaks;
}
