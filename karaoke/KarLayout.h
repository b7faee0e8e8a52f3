#pragma once
// How a karaoke screen is laid out: one font size for the whole screen, the
// largest at which its longest line fits the width, so that no line breaks in
// the middle; a line too long even at the smallest readable size is broken by
// the lyric line breaker, in pixels.
#include <vector>

#include <QFont>
#include <QSizeF>
#include <QString>

class QFontMetricsF;

/// Sizes a screen may use, in pixels: largest from the user's font, smallest
/// the least a singer can read from a distance (half the largest, at least 16
/// pixels, never above the largest).
struct KarSizeRange {
  int largest;
  int smallest;
};
KarSizeRange SizeRangeFor(int largestPixels);

/// The pixel size for lines in font's family and style: the largest in range
/// at which each line fits room's width, but no less than range.smallest; and
/// in any case small enough that rows lines fit room's height.
int FitPixelSize(QFont font, const std::vector<QString>& lines, QSizeF room, KarSizeRange range, int rows);

/// Where to break a line wider than width: indexes of the spaces at which
/// BreakLine (karaoke/LineBreaker.h) breaks it, measured in metrics' pixels.
/// Empty when the line fits or has no space; a word wider than width is left
/// for the control to wrap.
std::vector<int> BalancedBreaks(const QString& line, const QFontMetricsF& metrics, qreal width);
