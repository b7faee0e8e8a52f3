#pragma once
// The break music's own audio output: a FluidSynth audio driver (the ones the
// plug-in tries, in its order) whose every cycle is pulled from a BreakMix.
// Apart from the synthesizer's output, so that the song's sound and the
// break's never share a level or a limiter.
#include <memory>
#include <string>

class BreakMix;

class BreakAudio {
 public:
  /// Opens the output, drawing on mix (which outlives it); clientName names
  /// it on a JACK server, where it connects to the system's outputs. Nil when
  /// no driver opens.
  static std::unique_ptr<BreakAudio> Open(BreakMix& mix, const std::string& clientName);
  ~BreakAudio();
  BreakAudio(const BreakAudio&) = delete;
  BreakAudio& operator=(const BreakAudio&) = delete;

 private:
  struct Driver;
  explicit BreakAudio(std::unique_ptr<Driver> driver);
  std::unique_ptr<Driver> mDriver;
};
