#pragma once
// The karaoke window's Classic colour scheme as plain numbers, for what draws
// or writes lyrics without Qt (the subtitle export).
#include <cstdint>

struct KarRgb {
  uint8_t red, green, blue;
};

inline constexpr KarRgb kClassicBack{0, 0, 92};
inline constexpr KarRgb kClassicText{128, 255, 128};    // words still to be sung
inline constexpr KarRgb kClassicHilite{255, 255, 0};    // words sung
