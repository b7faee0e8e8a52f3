#pragma once
// The one loudness every song plays at, and the gain that brings a song there.
#include <algorithm>
#include <cmath>

/// -18 LUFS: at full volume a dense band arrangement (-6 to -10 LUFS at the
/// synthesizer's own level) comes down far enough that the limiter meets only
/// its rare peaks, and a solo piano (-19 to -20 LUFS) goes up a little.
constexpr double kDefaultLoudnessLufs = -18;
/// The most a quiet song is raised: past it, noise and the limiter would be heard.
constexpr double kMaxLoudnessBoostDb = 12;
constexpr double kMaxLoudnessCutDb = 30;

/// The gain in dB that takes a song measured at measuredLufs to targetLufs,
/// bounded; 0 for a silent song (-inf) or an unmeasured one (NaN).
inline double LoudnessGainDb(double measuredLufs, double targetLufs) {
  if (!std::isfinite(measuredLufs)) return 0;
  return std::clamp(targetLufs - measuredLufs, -kMaxLoudnessCutDb, kMaxLoudnessBoostDb);
}

inline float DbToAmplitude(double db) { return static_cast<float>(std::pow(10.0, db / 20)); }
