#pragma once
// One SoundFont loaded once and played by several synthesizers. Each of them
// gets a stand-in that hands out the loaded SoundFont's presets (their voices
// read the same samples), and the loaded SoundFont lives as long as any
// stand-in does: the offline renderer's staggered synthesizers need one copy
// of the samples, not one each.
#include <fluidsynth.h>

#include <memory>
#include <string>

class SharedSoundFont : public std::enable_shared_from_this<SharedSoundFont> {
 public:
  /// The SoundFont at path: the one already loaded while it is in use, else
  /// loaded now; null when FluidSynth cannot load it.
  static std::shared_ptr<SharedSoundFont> Load(const std::string& path);
  ~SharedSoundFont();
  SharedSoundFont(const SharedSoundFont&) = delete;
  SharedSoundFont& operator=(const SharedSoundFont&) = delete;

  /// Gives synth a stand-in for this SoundFont, which keeps it loaded until
  /// synth is deleted; the stand-in's id in synth, or FLUID_FAILED.
  int AddTo(fluid_synth_t* synth);

 private:
  SharedSoundFont() = default;

  std::string mPath;
  // FluidSynth loads SoundFonts only into a synthesizer: this one holds it
  // and never plays.
  fluid_settings_t* mSettings = nullptr;
  fluid_synth_t* mHolder = nullptr;
  fluid_sfont_t* mLoaded = nullptr;  // the holder's
};
