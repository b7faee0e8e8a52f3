#pragma once
// A sung syllable of words found outside the karaoke file convention.
#include <cstdint>
#include <string>

/// One sung syllable: its date and its text in the karaoke convention.
struct KarSyllable {
  int32_t date;
  std::string text;
};
