/*
 * Chooses the font size and the line breaks of a lyrics screen by measuring text with Qt's font
 * metrics. FitPixelSize searches for the largest size that suits width and height. BalancedBreaks
 * takes metrics for one font and returns the positions of spaces, tried with more and more parts
 * until each part fits.
 */
#include "karaoke/KarLayout.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include <QFontMetricsF>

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

qreal PartWidth(const QString& line, int from, int to, const QFontMetricsF& metrics) {
  return metrics.horizontalAdvance(line.mid(from, to - from).trimmed());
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
  const qreal total = metrics.horizontalAdvance(line);
  if (total <= width) return {};
  std::vector<int> spaces;
  std::vector<qreal> before;  // width of the text ahead of each space
  for (int i = 0; i < line.size(); ++i)
    if (line[i] == QLatin1Char(' ')) {
      spaces.push_back(i);
      before.push_back(metrics.horizontalAdvance(line.left(i)));
    }
  if (spaces.empty()) return {};
  // A total of 300 in a width of 120 starts at 3 parts, aiming at 100 and 200.
  for (int parts = std::max(2, int(std::ceil(total / width))); parts <= int(spaces.size()); ++parts) {
    std::vector<int> breaks;
    std::size_t next = 0;  // the first space still free to take
    for (int j = 1; j < parts && next < spaces.size(); ++j) {
      const qreal aim = total * j / parts;
      std::size_t best = next;
      for (std::size_t s = next; s < spaces.size(); ++s)
        if (std::abs(before[s] - aim) < std::abs(before[best] - aim)) best = s;
      breaks.push_back(spaces[best]);
      // Going on behind the space just taken keeps the breaks ascending and distinct.
      next = best + 1;
    }
    bool fit = true;
    int from = 0;
    for (std::size_t b = 0; b <= breaks.size() && fit; ++b) {
      const int to = b < breaks.size() ? breaks[b] : int(line.size());
      fit = PartWidth(line, from, to, metrics) <= width;
      from = to + 1;
    }
    if (fit) return breaks;
  }
  // A word wider than the room: every space breaks, the control cuts the word.
  return spaces;
}
