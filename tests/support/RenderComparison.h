#pragma once
// A render of ours set beside FluidSynth's own render of the same file (its
// command-line player, `fluidsynth -F`): the RMS level difference and the
// correlation of the two loudness envelopes. Both render at 48000 Hz with
// FluidSynth's defaults (reverb and chorus on, 256 voices), as our
// synthesizer layer does, at our gain at full volume (FluidNoteAllocator::
// kFullGain); ours without the limiter, which the player's render adds. Link
// vyr_vyrplay (which brings libsndfile) to use it.
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "TestSoundFont.h"  // beside this file, for tests and benchmarks alike
#include "engine/virtual/VirtualPlayback.h"
#include "plugin_qt/FluidNoteAllocator.h"
#include "tools/vyrplay/SongRenderer.h"

struct StereoSound {
  int rate = 0;
  std::vector<float> samples;  // interleaved left, right
  size_t Frames() const { return samples.size() / 2; }
};

/// A stereo sound file; empty when it cannot be read or is not stereo.
inline StereoSound ReadStereo(const std::string& path) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file) return {};
  StereoSound sound;
  if (info.channels == 2) {
    sound.rate = info.samplerate;
    sound.samples.resize(static_cast<size_t>(info.frames) * 2);
    sound.samples.resize(static_cast<size_t>(sf_readf_float(file, sound.samples.data(), info.frames)) * 2);
  }
  sf_close(file);
  return sound;
}

/// song rendered in memory as `vyrplay --render` renders it (engine, device,
/// offline synthesizer, the release and reverb after the end); empty when the
/// synthesizer cannot start. With notesOnBlocks, its notes start on 64-frame
/// blocks as one FluidSynth synthesizer's (VyrOfflineSynth_StartNotesOnBlocks).
inline StereoSound RenderWithOurSynth(IndSong* song, bool notesOnBlocks = false) {
  struct MemorySink : FrameSink {
    std::vector<float>* samples;
    bool Write(const float* interleaved, int64_t frames) override {
      samples->insert(samples->end(), interleaved, interleaved + 2 * frames);
      return true;
    }
  };
  StereoSound sound;
  const std::unique_ptr<VyrOfflineSynth, void (*)(VyrOfflineSynth*)> synth(VyrOfflineSynth_Create(),
                                                                           VyrOfflineSynth_Destroy);
  if (!synth) return sound;
  VyrOfflineSynth_StartNotesOnBlocks(synth.get(), notesOnBlocks);
  MemorySink sink;
  sink.samples = &sound.samples;
  SongRenderer renderer(synth.get(), sink);
  renderer.Finish(PlayOnVirtualClock(song, renderer));
  sound.rate = static_cast<int>(renderer.SampleRate());
  return sound;
}

/// Whether FluidSynth's command-line player is installed.
inline bool HaveFluidSynthProgram() { return std::system("command -v fluidsynth >/dev/null 2>&1") == 0; }

/// Renders midiPath with FluidSynth's own player into wavPath (32-bit float);
/// false when it fails. The settings are written out, not left to its
/// defaults, so that a changed default shows here.
inline bool RenderWithFluidSynth(const std::string& soundFont, const std::string& midiPath,
                                 const std::string& wavPath) {
  const auto quoted = [](const std::string& s) { return "'" + s + "'"; };
  // A bound on the time, as some files keep its player going.
  const std::string command = "timeout 600 fluidsynth -ni -q -r 48000 -g " +
                              std::to_string(FluidNoteAllocator::kFullGain) +
                              " -R 1 -C 1 -o synth.polyphony=256 -O float -T wav -F " + quoted(wavPath) + " " +
                              quoted(soundFont) + " " + quoted(midiPath) + " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0 && access(wavPath.c_str(), R_OK) == 0;
}

struct RenderAgreement {
  double levelDb = 0;              // our RMS level above theirs, over the frames both have
  double envelopeCorrelation = 0;  // of the 10 ms RMS envelopes, both channels
};

/// How far ours agrees with theirs. The envelopes run over the longer sound
/// (the shorter one silent past its end), left channel then right, so that a
/// note in the wrong place or on the wrong side lowers the correlation.
inline RenderAgreement CompareRenders(const StereoSound& ours, const StereoSound& theirs,
                                      double windowSeconds = 0.010) {
  RenderAgreement agreement;
  const size_t common = std::min(ours.Frames(), theirs.Frames());
  const auto energy = [common](const StereoSound& s) {
    double sum = 0;
    for (size_t i = 0; i < 2 * common; ++i) sum += double(s.samples[i]) * s.samples[i];
    return sum;
  };
  const double ourEnergy = energy(ours), theirEnergy = energy(theirs);
  agreement.levelDb = ourEnergy > 0 && theirEnergy > 0 ? 10 * std::log10(ourEnergy / theirEnergy) : 0;

  const size_t window = std::max<size_t>(1, static_cast<size_t>(windowSeconds * std::max(ours.rate, 1)));
  const size_t windows = (std::max(ours.Frames(), theirs.Frames()) + window - 1) / window;
  const auto envelope = [&](const StereoSound& s) {
    std::vector<double> env(2 * windows, 0.0);
    for (size_t i = 0; i < s.Frames(); ++i)
      for (int c = 0; c < 2; ++c) env[c * windows + i / window] += double(s.samples[2 * i + c]) * s.samples[2 * i + c];
    for (double& e : env) e = std::sqrt(e / window);
    return env;
  };
  const std::vector<double> a = envelope(ours), b = envelope(theirs);
  const size_t n = a.size();
  if (n == 0) return agreement;
  double meanA = 0, meanB = 0;
  for (size_t i = 0; i < n; ++i) meanA += a[i], meanB += b[i];
  meanA /= n, meanB /= n;
  double ab = 0, aa = 0, bb = 0;
  for (size_t i = 0; i < n; ++i) {
    ab += (a[i] - meanA) * (b[i] - meanB);
    aa += (a[i] - meanA) * (a[i] - meanA);
    bb += (b[i] - meanB) * (b[i] - meanB);
  }
  agreement.envelopeCorrelation = aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0;
  return agreement;
}
