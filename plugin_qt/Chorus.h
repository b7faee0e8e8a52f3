#pragma once
// A chorus over a mono send, added to a stereo mix: FluidSynth's own design
// (one delay line read at several sine-modulated taps, spread over left and
// right), at the settings FluidSynth starts with, so that one chorus over the
// summed sends of several synthesizers sounds as each running its own would.
#include <vector>

class Chorus {
 public:
  /// FluidSynth's defaults: taps, level, speed (Hz) and depth (ms).
  static constexpr int kVoices = 3;
  static constexpr double kLevel = 2.0, kSpeedHz = 0.3, kDepthMs = 8.0;

  explicit Chorus(double sampleRate, int voices = kVoices, double level = kLevel, double speedHz = kSpeedHz,
                  double depthMs = kDepthMs);

  /// Adds the chorus of send (frames of it) to left and right.
  void Process(const float* send, float* left, float* right, int frames);

 private:
  static constexpr int kMaxVoices = 16;
  struct Tap {
    double phase = 0;  // of its sine, in radians
    int read = 0;
    float fraction = 0, previous = 0;  // the all-pass interpolator's
  };

  std::vector<float> mLine;
  int mWrite = 0;
  int mDepth = 0;       // half the modulation's swing, in samples
  int mUpdateEvery = 0; // samples between updates of the taps' positions
  int mSinceUpdate = 0;
  double mCenter = 0;   // the position the taps swing about
  double mStep = 0;     // each sine's phase step per update
  int mVoices = 0;
  Tap mTaps[kMaxVoices];
  float mWetSame = 0, mWetCross = 0;
};
