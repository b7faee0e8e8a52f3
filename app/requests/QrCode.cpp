/*
 * Encodes the text as UTF-8 bytes with libqrencode and paints each dark module as a square.
 */
#include "app/requests/QrCode.h"

#include <qrencode.h>

#include <QPainter>

QImage QrCodeImage(const QString& text, int scale) {
  QRcode* code = QRcode_encodeString(text.toUtf8().constData(), 0, QR_ECLEVEL_M, QR_MODE_8, 1);
  if (!code) return {};
  constexpr int kQuiet = 4;  // modules of white around, as readers expect
  // A code 21 modules wide at scale 4 gives (21 + 8) * 4 = 116 pixels a side.
  const int side = (code->width + 2 * kQuiet) * scale;
  QImage image(side, side, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  for (int y = 0; y < code->width; ++y)
    for (int x = 0; x < code->width; ++x)
      if (code->data[y * code->width + x] & 1)
        painter.fillRect((x + kQuiet) * scale, (y + kQuiet) * scale, scale, scale, Qt::black);
  painter.end();
  QRcode_free(code);
  return image;
}
