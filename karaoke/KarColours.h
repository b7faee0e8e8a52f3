#pragma once
// The colour schemes of the karaoke window. The first is the classic one;
// the others tell sung from unsung words by lightness, not only by hue, for
// singers who cannot tell yellow from green.
#include <array>

#include <QColor>

#include "karaoke/ClassicColours.h"

struct KarColours {
  const char* name;  // as the menu shows it, and as the setting stores it
  QColor back;
  QColor text;    // words still to be sung
  QColor hilite;  // words sung
};

inline constexpr std::array<KarColours, 3> kKarColourSchemes{{
    {"Classic", {kClassicBack.red, kClassicBack.green, kClassicBack.blue},
     {kClassicText.red, kClassicText.green, kClassicText.blue},
     {kClassicHilite.red, kClassicHilite.green, kClassicHilite.blue}},
    {"High contrast", {0, 0, 0}, {125, 125, 125}, {255, 255, 0}},
    {"Dark on light", {255, 255, 255}, {112, 112, 112}, {0, 0, 0}},
}};
