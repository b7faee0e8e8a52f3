// The karaoke window's colour schemes: the classic one first, the others
// readable by singers who cannot tell hues apart (WCAG 2 contrast ratios), and
// a change of scheme recolouring what is on display without losing what was
// sung.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>

#include "karaoke/CWinKar.h"
#include "karaoke/KarColours.h"
#include "tests/karaoke/QtTestApp.h"

namespace {

// WCAG 2: relative luminance of an sRGB colour, and the ratio of two.
double Luminance(const QColor& c) {
  auto linear = [](int v) {
    const double s = v / 255.0;
    return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(c.red()) + 0.7152 * linear(c.green()) + 0.0722 * linear(c.blue());
}

double Contrast(const QColor& a, const QColor& b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

std::string Marks(const QTextEdit& edit, const KarColours& scheme) {
  std::string out;
  for (QTextBlock b = edit.document()->begin(); b.isValid(); b = b.next())
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QColor c = it.fragment().charFormat().foreground().color();
      out += std::string(std::size_t(it.fragment().length()), c == scheme.hilite ? 'S' : c == scheme.text ? 'u' : '?');
    }
  return out;
}

}  // namespace

TEST(KarColours, TheClassicSchemeFirstAndTheOthersToldApartByLightness) {
  EXPECT_EQ(kKarColourSchemes[0].back, QColor(0, 0, 92));
  EXPECT_EQ(kKarColourSchemes[0].text, QColor(128, 255, 128));
  EXPECT_EQ(kKarColourSchemes[0].hilite, QColor(255, 255, 0));
  EXPECT_NEAR(Contrast(kKarColourSchemes[0].hilite, kKarColourSchemes[0].text), 1.18, 0.01) << "the formula";
  for (std::size_t i = 0; i < kKarColourSchemes.size(); ++i) {
    const KarColours& s = kKarColourSchemes[i];
    SCOPED_TRACE(s.name);
    EXPECT_GE(Contrast(s.text, s.back), 4.5);
    EXPECT_GE(Contrast(s.hilite, s.back), 4.5);
    if (i > 0) {
      EXPECT_GE(Contrast(s.hilite, s.text), 3.0);
    }
  }
}

TEST(KarColours, AnotherSchemeRecoloursTheScreenKeepingWhatWasSung) {
  QtTestApp();
  QTextEdit edit;
  CWinKar kar(&edit);
  const std::string text = "\r\nsung and not";
  kar.SetText(text.data(), int32_t(text.size()));
  kar.HiliteText(2, 6);
  for (const KarColours& scheme : {kKarColourSchemes[1], kKarColourSchemes[2], kKarColourSchemes[0]}) {
    SCOPED_TRACE(scheme.name);
    kar.SetColours(scheme);
    EXPECT_EQ(Marks(edit, scheme), "SSSSuuuuuuuu");
    EXPECT_EQ(edit.palette().color(QPalette::Base), scheme.back);
  }
  // Text set later takes the scheme too.
  kar.SetColours(kKarColourSchemes[2]);
  kar.SetText(text.data(), int32_t(text.size()));
  kar.HiliteText(2, 3);
  EXPECT_EQ(Marks(edit, kKarColourSchemes[2]), "Suuuuuuuuuuu");
}
