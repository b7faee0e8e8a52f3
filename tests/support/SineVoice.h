#pragma once
// Voices made for scoring tests: a sine wave singing given pitches at given
// times, as a singer following (or missing) a melody would.
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "melody/MelodyFinder.h"

/// seconds of mono samples at rate: a sine at pitchAt(ns) (MIDI, fractional),
/// silence where it gives 0 or less; the phase runs on so pitch changes click not.
inline std::vector<float> SineVoice(const std::function<double(int64_t ns)>& pitchAt, double seconds,
                                    int rate = 44100, float amplitude = 0.3f) {
  std::vector<float> samples(static_cast<std::size_t>(seconds * rate));
  double phase = 0;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const double pitch = pitchAt(static_cast<int64_t>(i * 1'000'000'000.0 / rate));
    if (pitch <= 0) continue;
    phase += 2 * M_PI * 440 * std::pow(2, (pitch - 69) / 12) / rate;
    if (phase > 2 * M_PI) phase -= 2 * M_PI;
    samples[i] = amplitude * static_cast<float>(std::sin(phase));
  }
  return samples;
}

/// The pitch the melody sounds at ns (the note started last), moved by
/// semitones and lateNs; 0 between notes.
inline std::function<double(int64_t)> FollowMelody(const std::vector<MelodyNote>& melody, double semitones = 0,
                                                   int64_t lateNs = 0) {
  return [&melody, semitones, lateNs](int64_t ns) {
    ns -= lateNs;
    double pitch = 0;
    for (const MelodyNote& n : melody) {
      if (n.ns > ns) break;
      if (ns < n.endNs) pitch = n.key + semitones;
    }
    return pitch;
  };
}

/// The end of the melody's last note, in seconds, and a little more.
inline double MelodySeconds(const std::vector<MelodyNote>& melody) {
  int64_t end = 0;
  for (const MelodyNote& n : melody) end = std::max(end, n.endNs);
  return end / 1e9 + 0.5;
}
