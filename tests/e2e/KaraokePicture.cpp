#include "tests/e2e/KaraokePicture.h"

#include <algorithm>
#include <cmath>

#include "karaoke/CWinKar.h"

namespace {

enum class Ink { kNone, kText, kSung, kForeign };

// Smoothed glyph edges blend the text colour into the background by some
// fraction; the background has no green and both text colours full green, so
// green tells the fraction, and red and blue must then fit one of the colours.
bool Fits(QRgb pixel, const QColor& fg, double t) {
  const QColor bg = CWinKar::kBackColor;
  const double red = bg.red() + t * (fg.red() - bg.red());
  const double blue = bg.blue() + t * (fg.blue() - bg.blue());
  return std::abs(qRed(pixel) - red) <= 40 && std::abs(qBlue(pixel) - blue) <= 40;
}

Ink InkOf(QRgb pixel) {
  if (pixel == CWinKar::kBackColor.rgb()) return Ink::kNone;
  const double t = qGreen(pixel) / 255.0;
  const bool text = Fits(pixel, CWinKar::kTextColor, t), sung = Fits(pixel, CWinKar::kHiliteColor, t);
  if (!text && !sung) return Ink::kForeign;
  if (text != sung) return sung ? Ink::kSung : Ink::kText;
  // Faint edges fit both: ink, but too faint to tell; above that the nearer red decides.
  if (qGreen(pixel) < 48) return Ink::kText;
  const double textRed = t * CWinKar::kTextColor.red(), sungRed = t * CWinKar::kHiliteColor.red();
  return std::abs(qRed(pixel) - sungRed) < std::abs(qRed(pixel) - textRed) ? Ink::kSung : Ink::kText;
}

}  // namespace

KaraokePicture KaraokePicture::Of(const QImage& image) {
  KaraokePicture p;
  const QRgb back = CWinKar::kBackColor.rgb(), text = CWinKar::kTextColor.rgb(), sung = CWinKar::kHiliteColor.rgb();
  QRect line;
  for (int y = 0; y < image.height(); ++y) {
    QRect row;
    for (int x = 0; x < image.width(); ++x) {
      const QRgb pixel = image.pixel(x, y) | 0xFF000000;
      p.back += pixel == back;
      p.text += pixel == text;
      p.sung += pixel == sung;
      const Ink ink = InkOf(pixel);
      if (ink == Ink::kNone) continue;
      if (ink == Ink::kForeign) {
        ++p.foreign;
        continue;
      }
      row |= QRect(x, y, 1, 1);
      if (ink == Ink::kSung) {
        ++p.sungInk;
        p.sungBox |= QRect(x, y, 1, 1);
      }
    }
    p.rowLeft.push_back(row.isNull() ? -1 : row.left());
    if (!row.isNull()) {
      line |= row;
    } else if (!line.isNull()) {
      p.lines.push_back(line);
      line = QRect();
    }
  }
  if (!line.isNull()) p.lines.push_back(line);
  return p;
}

int KaraokePicture::TextLeft(int top, int bottom) const {
  int left = -1;
  for (int y = std::max(top, 0); y <= bottom && y < static_cast<int>(rowLeft.size()); ++y)
    if (rowLeft[y] >= 0 && (left < 0 || rowLeft[y] < left)) left = rowLeft[y];
  return left;
}

int KaraokePicture::InkMismatch(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return -1;
  const QRgb back = CWinKar::kBackColor.rgb();
  int mismatch = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      mismatch += ((a.pixel(x, y) | 0xFF000000) == back) != ((b.pixel(x, y) | 0xFF000000) == back);
  return mismatch;
}
