#include "tests/e2e/KaraokePicture.h"

#include <algorithm>

#include "karaoke/CWinKar.h"

namespace {

// Smoothed glyph edges blend the text colour into the background, which adds
// no red: red as strong as green is sung yellow, about half of it light green.
bool IsSungInk(QRgb pixel) { return qGreen(pixel) >= 48 && qRed(pixel) * 4 >= qGreen(pixel) * 3; }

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
      if (pixel == back) continue;
      row |= QRect(x, y, 1, 1);
      if (IsSungInk(pixel)) {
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
