#pragma once
// Which SoundFont the VYRQT synthesizer loads when its host names none (a
// host that has one gives it through VYRP_CreateWithSoundFont): one named in
// the environment (vyrplay --render, a test that needs particular samples, a
// user), read when a synthesizer starts (at VYRP_Create, or when an offline
// synthesizer is made). Unset or empty: the first General MIDI SoundFont
// installed.
#include <iterator>
#include <string>

constexpr const char* kVyrqtSoundFontVariable = "VYRQT_SOUNDFONT";

/// Where Debian's General MIDI SoundFonts go, and those the synthesizer takes
/// when nothing names one: the first of them installed.
inline constexpr const char* kDefaultSoundFontFolder = "/usr/share/sounds/sf2";
inline constexpr const char* kDefaultSoundFonts[] = {"default-GM.sf2", "FluidR3_GM.sf2", "TimGM6mb.sf2"};

/// The default SoundFonts as a user is told of them:
/// "/usr/share/sounds/sf2/default-GM.sf2, FluidR3_GM.sf2 or TimGM6mb.sf2".
inline std::string DefaultSoundFontsText() {
  std::string text = std::string(kDefaultSoundFontFolder) + "/";
  const size_t count = std::size(kDefaultSoundFonts);
  for (size_t i = 0; i < count; ++i)
    text += std::string(i == 0 ? "" : i + 1 == count ? " or " : ", ") + kDefaultSoundFonts[i];
  return text;
}
