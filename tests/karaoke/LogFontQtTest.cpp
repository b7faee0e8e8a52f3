/*
 * Checks the conversion between the LOGFONTA record and QFont in both directions, and what CWinKar
 * does with such a record. Describe builds the input; FontFromLogFont returns an optional font,
 * empty when the record makes none, and LogFontFromFont goes back from a font at a given
 * resolution. Tests that create fonts or widgets call QtTestApp first, because Qt needs the
 * application object before them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>

#include <QTextEdit>

#include "karaoke/CWinKar.h"
#include "karaoke/LogFontQt.h"
#include "tests/karaoke/QtTestApp.h"

namespace {

LOGFONTA Describe(int32_t height, int32_t weight, uint8_t italic, uint8_t pitchAndFamily,
                  const char* face) {
  // Zeroed first, so the fields not passed stay 0 and a face name cut at 31 bytes still ends in a
  // terminator.
  LOGFONTA lf{};
  lf.lfHeight = height;
  lf.lfWeight = weight;
  lf.lfItalic = italic;
  lf.lfPitchAndFamily = pitchAndFamily;
  std::strncpy(lf.lfFaceName, face, sizeof lf.lfFaceName - 1);
  return lf;
}

}  // namespace

TEST(LogFontQt, RecordHasTheStoredLayout) {
  EXPECT_EQ(sizeof(LOGFONTA), 60u);
  EXPECT_EQ(offsetof(LOGFONTA, lfWeight), 16u);
  EXPECT_EQ(offsetof(LOGFONTA, lfItalic), 20u);
  EXPECT_EQ(offsetof(LOGFONTA, lfFaceName), 28u);
}

TEST(LogFontQt, FontFromDescription) {
  QtTestApp();
  const std::optional<QFont> f =
      FontFromLogFont(Describe(-24, 700, 1, kVariablePitch | kFamilyRoman, "DejaVu Serif"));
  ASSERT_TRUE(f);
  EXPECT_EQ(f->pixelSize(), 24);
  EXPECT_EQ(f->weight(), QFont::Bold);
  EXPECT_TRUE(f->italic());
  EXPECT_FALSE(f->underline());
  EXPECT_EQ(f->family(), QString("DejaVu Serif"));
  EXPECT_EQ(f->styleHint(), QFont::Serif);

  // A positive height gives its own value in pixels, as -24 gave 24 above, and weight 0 leaves the
  // default weight.
  const std::optional<QFont> cell = FontFromLogFont(Describe(20, 0, 0, kFixedPitch | kFamilyModern, ""));
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->pixelSize(), 20);
  EXPECT_EQ(cell->weight(), QFont().weight());
  EXPECT_TRUE(cell->fixedPitch());
  EXPECT_EQ(cell->styleHint(), QFont::TypeWriter);
}

TEST(LogFontQt, AllZeroAsksForTheDefaultFont) {
  QtTestApp();
  const std::optional<QFont> f = FontFromLogFont(LOGFONTA{});
  ASSERT_TRUE(f);
  EXPECT_EQ(f->family(), QFont().family());
  EXPECT_EQ(f->pointSizeF(), QFont().pointSizeF());
  EXPECT_EQ(f->weight(), QFont().weight());
}

TEST(LogFontQt, DescriptionsThatMakeNoFont) {
  QtTestApp();
  LOGFONTA noTerminator = Describe(-20, 400, 0, 0, "");
  std::memset(noTerminator.lfFaceName, 'A', sizeof noTerminator.lfFaceName);
  // The name fills all 32 bytes with no terminator, the weights lie just outside 0 to 1000, and
  // the smallest int32_t has no positive counterpart to serve as a pixel size.
  const LOGFONTA cases[] = {
      noTerminator,
      Describe(-20, 1001, 0, 0, "Sans"),
      Describe(-20, -1, 0, 0, "Sans"),
      Describe(std::numeric_limits<int32_t>::min(), 400, 0, 0, "Sans"),
  };
  for (const LOGFONTA& lf : cases) EXPECT_FALSE(FontFromLogFont(lf)) << lf.lfWeight;
}

TEST(LogFontQt, DescriptionFromFont) {
  QtTestApp();
  QFont f("DejaVu Sans");
  f.setPointSize(12);
  f.setWeight(QFont::DemiBold);
  f.setUnderline(true);
  f.setStyleHint(QFont::SansSerif);
  const LOGFONTA lf = LogFontFromFont(f, 96);
  EXPECT_EQ(lf.lfHeight, -16);  // 12 points at 96 dots per inch
  EXPECT_EQ(lf.lfWeight, 600);
  EXPECT_EQ(lf.lfUnderline, 1);
  EXPECT_EQ(lf.lfItalic, 0);
  EXPECT_EQ(lf.lfPitchAndFamily, kVariablePitch | kFamilySwiss);
  EXPECT_STREQ(lf.lfFaceName, "DejaVu Sans");

  const LOGFONTA back = LogFontFromFont(*FontFromLogFont(lf), 96);
  // Compares whole records, so the bytes after the name's terminator must match too.
  EXPECT_EQ(std::memcmp(&back, &lf, sizeof lf), 0);
}

TEST(LogFontQt, FaceNamesKeepWholeCharacters) {
  QtTestApp();
  QFont f;
  f.setFamily(QString(20, QChar(0xC9)));  // 20 E-acute, 40 bytes in UTF-8
  f.setPixelSize(10);
  const LOGFONTA lf = LogFontFromFont(f, 96);
  // The field holds 31 bytes and a terminator. Fifteen two-byte characters take 30; half of a
  // sixteenth would fit but is dropped.
  EXPECT_EQ(std::strlen(lf.lfFaceName), 30u);
  EXPECT_EQ(FontFromLogFont(lf)->family(), QString(15, QChar(0xC9)));

  // A name stored in the Windows code page reads back as such.
  const std::optional<QFont> legacy = FontFromLogFont(Describe(-10, 0, 0, 0, "Caf\xE9"));
  EXPECT_EQ(legacy->family(), QString::fromUtf8("Caf\xC3\xA9"));
}

TEST(LogFontQt, SetFontKeepsEveryDescription) {
  QtTestApp();
  QTextEdit edit;
  CWinKar kar(&edit);
  EXPECT_EQ(kar.GetFont().lfHeight, 0);

  const LOGFONTA good = Describe(-30, 700, 0, 0, "DejaVu Sans");
  kar.SetFont(good);
  EXPECT_EQ(std::memcmp(&kar.GetFont(), &good, sizeof good), 0);
  EXPECT_EQ(edit.font().pixelSize(), 30);
  EXPECT_EQ(edit.font().weight(), QFont::Bold);

  const LOGFONTA bad = Describe(-12, 5000, 0, 0, "DejaVu Serif");
  kar.SetFont(bad);
  // Weight 5000 makes no font, yet the record is still stored unchanged.
  EXPECT_EQ(std::memcmp(&kar.GetFont(), &bad, sizeof bad), 0);
  EXPECT_EQ(edit.font().pixelSize(), 30);  // the control keeps its font
}
