#pragma once
// The integrated loudness of a stereo stream (EBU R128, by libebur128): the
// measure by which every song is brought to one level.
#include <cstdint>
#include <memory>

class LoudnessMeter {
 public:
  /// A meter for stereo frames at sampleRate.
  explicit LoudnessMeter(double sampleRate);
  ~LoudnessMeter();
  LoudnessMeter(const LoudnessMeter&) = delete;
  LoudnessMeter& operator=(const LoudnessMeter&) = delete;

  /// Takes frames stereo frames, interleaved left then right.
  void Add(const float* interleaved, int64_t frames);
  /// The integrated loudness so far in LUFS; -inf for silence (or nothing heard).
  double IntegratedLufs() const;

 private:
  struct State;  // libebur128's, kept out of the header
  std::unique_ptr<State> mState;
};
