#pragma once
// A reverb over a mono send, added to a stereo mix: FluidSynth's own design
// (a feedback delay network of eight modulated lines under a Householder
// matrix, each line damped to the reverb time), at the settings FluidSynth
// starts with, so that one reverb over the summed sends of several
// synthesizers sounds as each running its own would.
#include <vector>

class Reverb {
 public:
  /// FluidSynth's defaults.
  static constexpr double kRoomSize = 0.2, kDamp = 0.0, kWidth = 0.5, kLevel = 0.9;

  explicit Reverb(double sampleRate, double roomSize = kRoomSize, double damp = kDamp, double width = kWidth,
                  double level = kLevel);

  /// Adds the reverb of send (frames of it) to left and right.
  void Process(const float* send, float* left, float* right, int frames);

 private:
  static constexpr int kLines = 8;
  struct Line {
    std::vector<float> samples;
    int write = 0;
    int read = 0;
    int depth = 0;          // of the modulation, in samples
    double center = 0;      // the read position the modulation swings about
    double phase = 0;       // of the modulation's sine, in radians
    float fraction = 0;     // of the read position, for the all-pass interpolation
    float previous = 0;     // the interpolator's last output
    float gain = 0, feedback = 0;  // the damping filter: out = gain * in + feedback * last
    float damped = 0;       // the filter's last output
    float Read();
    void Write(float value);
  };

  Line mLines[kLines];
  double mStep = 0;  // the modulation's phase step per update
  int mSinceUpdate = 0;
  float mToneB1 = 1, mToneB2 = 0, mToneLast = 0;  // the input's tone corrector
  float mOutLeft[kLines] = {}, mOutRight[kLines] = {};
  float mCross = 0;  // how much of each side goes into the other
};
