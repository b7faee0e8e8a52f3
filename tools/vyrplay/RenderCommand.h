#pragma once
// vyrplay --render: a whole song rendered offline to a sound file.
#include <cstdint>
#include <memory>
#include <string>

#include "loudness/LoudnessTarget.h"
#include "plugin_qt/OfflineSynth.h"

struct RenderOptions {
  int16_t volumePercent = 100;  // the player's volume (MIDIPlayer_SetVolume)
  /// Scale the whole render to a peak of kOutputCeiling (-1 dBFS) instead of
  /// limiting it there.
  bool normalize = false;
  /// Render a song longer than kSuspiciousRenderUs (RenderSize.h) all the
  /// same, instead of refusing it as most likely damaged.
  bool fullLength = false;
  /// Bring the song to loudnessLufs (integrated, EBU R128) before the
  /// volume and the limiter; off: the file's own level.
  bool matchLoudness = true;
  double loudnessLufs = kDefaultLoudnessLufs;
};

/// Renders songPath into outPath (a name that SoundFileSink::FormatFor takes)
/// through the plug-in's synthesizer, driven by the engine on its virtual
/// clock: a progress bar on standard error while it runs (on a terminal), a
/// summary on standard output at the end. The mix is brought to the loudness
/// asked for (measured on the render itself) and limited to -1 dBFS, or
/// normalized. outPath is replaced only by a complete file; until then it
/// stays as it was. The exit status: 0 when written, 1 when the song cannot be
/// played, no SoundFont is installed, the render would be suspiciously long
/// or would not fit in the target's folder, or the file cannot be written (the
/// reason on standard error), 130 when stopped by SIGINT, SIGTERM or SIGHUP.
int RenderSongToFile(const std::string& outPath, const char* songPath, const RenderOptions& options = {});

using OfflineSynthPtr = std::unique_ptr<VyrOfflineSynth, void (*)(VyrOfflineSynth*)>;
/// The offline synthesizer with the SoundFont renders use; nil, with the
/// sentence the user is told in *whyNot, when there is no SoundFont or
/// FluidSynth cannot load it.
OfflineSynthPtr StartRenderSynth(std::string* whyNot);
