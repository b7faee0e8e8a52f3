#pragma once
// Window layouts are given in dialog units, which scale with the dialog font:
// a horizontal unit is a quarter of the font's average character width, a
// vertical unit an eighth of its height.
#include <QFont>
#include <QRect>

struct DialogBaseUnits {
  int x;  // average character width in pixels
  int y;  // character height in pixels
};

/// The dialogs' font: the application's default family at 8 points.
QFont DialogFont();
/// The base units of font f: the average width of the 52 Latin letters
/// (rounded to the nearest pixel) and the line height.
DialogBaseUnits BaseUnitsOf(const QFont& f);
/// A rectangle in dialog units as pixels, each value rounded to the nearest pixel.
QRect DluToPixels(const DialogBaseUnits& units, int x, int y, int width, int height);
