#pragma once
// What a picture of the karaoke window shows, told by the display's colours:
// how much is background, text still to sing and sung text, and where the
// lines of text and the sung part lie.
#include <vector>

#include <QImage>
#include <QRect>

struct KaraokePicture {
  int back = 0;  ///< pixels of exactly the background colour
  int text = 0;  ///< pixels of exactly the colour of text still to sing
  int sung = 0;  ///< pixels of exactly the colour of sung text
  /// The lines of text, top first: each the bounding box of a run of rows that
  /// hold ink (text or sung, smoothed edges included).
  std::vector<QRect> lines;
  /// Pixels of sung ink: yellow, pure or blended with the background.
  int sungInk = 0;
  /// Pixels that are neither background nor text or sung ink: something
  /// else (another window) lies over the lyrics, or they are not drawn yet.
  int foreign = 0;
  /// The bounding box of the sung ink (yellow, pure or blended with the
  /// background); null when there is none.
  QRect sungBox;
  /// Per row of the image, the leftmost ink; -1 when none.
  std::vector<int> rowLeft;

  /// Reads image, which must show the karaoke window only.
  static KaraokePicture Of(const QImage& image);

  /// The leftmost ink in the rows top..bottom; -1 when none.
  int TextLeft(int top, int bottom) const;

  /// The pixels where one of two pictures of the same size has ink (anything
  /// but background) and the other not, whatever the colours of the ink; -1
  /// when the sizes differ.
  static int InkMismatch(const QImage& a, const QImage& b);
};
