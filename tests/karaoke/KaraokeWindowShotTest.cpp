#include <gtest/gtest.h>

#include <string>

#include <QImage>
#include <QPixmap>
#include <QTextEdit>

#include "karaoke/CWinKar.h"
#include "tests/karaoke/QtTestApp.h"

// Renders the window as a user sees it mid-paragraph, saves it for the
// documentation and checks the three colours are where they belong.
TEST(KaraokeWindowShot, ParagraphPartlyHighlighted) {
  QtTestApp();
  QTextEdit edit;
  edit.resize(480, 300);
  CWinKar kar(&edit);
  LOGFONTA font{};
  font.lfHeight = -28;
  font.lfWeight = 700;
  std::strcpy(font.lfFaceName, "DejaVu Sans");
  kar.SetFont(font);

  const std::string text =
      "\r\nOh the sun is shining\r\nand the sky is blue\r\n\r\n(Sing along)\r\n";
  kar.SetText(text.data(), int32_t(text.size()));
  kar.HiliteText(2, 4);    // Oh
  kar.HiliteText(5, 8);    // the
  kar.HiliteText(9, 12);   // sun
  kar.HiliteText(13, 15);  // is
  edit.show();
  QCoreApplication::processEvents();

  const QImage shot = edit.grab().toImage();
  ASSERT_FALSE(shot.isNull());
  const QString path = QString(VYR_SCREENSHOT_DIR) + "/karaoke_window.png";
  EXPECT_TRUE(shot.save(path)) << path.toStdString();

  int yellow = 0, green = 0;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x) {
      const QColor c = shot.pixelColor(x, y);
      if (c == CWinKar::kHiliteColor) ++yellow;
      if (c == CWinKar::kTextColor) ++green;
    }
  EXPECT_GT(yellow, 0);
  EXPECT_GT(green, yellow);  // more of the paragraph is still to be sung
  EXPECT_EQ(shot.pixelColor(shot.width() / 2, shot.height() - 8), CWinKar::kBackColor);
}
