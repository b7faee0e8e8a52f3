#pragma once
// One SoundFont loaded once and played by several synthesizers. Each of them
// gets a stand-in that hands out the loaded SoundFont's presets (their voices
// read the same samples), and the loaded SoundFont lives as long as any
// stand-in does: the offline renderer's staggered synthesizers need one copy
// of the samples, not one each. (Counted by hand: std::shared_ptr would put
// libstdc++'s type information among the plug-in's exported names.)
#include <fluidsynth.h>

#include <string>

class SharedSoundFont {
 public:
  /// The SoundFont at path: the one already loaded while it is in use, else
  /// loaded now; null when FluidSynth cannot load it. The caller holds one
  /// use of it, to Release.
  static SharedSoundFont* Load(const std::string& path);
  SharedSoundFont(const SharedSoundFont&) = delete;
  SharedSoundFont& operator=(const SharedSoundFont&) = delete;

  /// Gives synth a stand-in for this SoundFont, which holds a use of it until
  /// synth is deleted; the stand-in's id in synth, or FLUID_FAILED.
  int AddTo(fluid_synth_t* synth);
  /// Ends one use; the last unloads the SoundFont.
  void Release();

 private:
  SharedSoundFont() = default;
  ~SharedSoundFont();

  std::string mPath;
  int mUses = 1;  // under the loading lock
  // FluidSynth loads SoundFonts only into a synthesizer: this one holds it
  // and never plays.
  fluid_settings_t* mSettings = nullptr;
  fluid_synth_t* mHolder = nullptr;
  fluid_sfont_t* mLoaded = nullptr;  // the holder's
};
