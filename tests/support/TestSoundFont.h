#pragma once
// The SoundFont that tests which listen to the synthesizer name: they count on
// its samples (a pan law, a drum kit, levels), and the machine's default may
// be another (fluid-soundfont-gm, a user's choice). Installed by the set-up.
#include <unistd.h>

#include <cstdlib>

#include "plugin_qt/SoundFontChoice.h"

inline constexpr const char* kTimGM6mb = "/usr/share/sounds/sf2/TimGM6mb.sf2";

inline bool HaveTestSoundFont() { return access(kTimGM6mb, R_OK) == 0; }

/// Names TimGM6mb for every plug-in and offline synthesizer this process
/// starts from now on, and for the programs it runs; false when it is missing.
inline bool UseTestSoundFont() {
  setenv(kVyrqtSoundFontVariable, kTimGM6mb, 1);
  return HaveTestSoundFont();
}
