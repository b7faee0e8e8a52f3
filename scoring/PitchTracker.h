#pragma once
// The pitch of a voice every 10 ms, by aubio's YIN tracker: the measure
// that scoring compares with the melody. One tracker follows one stream of
// samples; it keeps aubio's state between calls, so a recording can be fed in
// pieces of any size (a capture callback's buffers) as well as whole.
#include <cstddef>
#include <cstdint>
#include <vector>

/// One 10 ms frame of the voice: its time and its pitch when voiced.
struct VoiceFrame {
  int64_t ns;      // the middle of the window analysed, from the stream's first sample
  float pitch;     // MIDI note number, fractional (69 = A 440 Hz); 0 when not voiced
  bool Voiced() const { return pitch > 0; }
};

class PitchTracker {
 public:
  static constexpr int kFrameMs = 10;
  /// Frames quieter than this, in dBFS, are silence.
  static constexpr float kSilenceDb = -50;
  /// Frames the tracker is less sure of than this (0-1) are not voiced.
  static constexpr float kMinConfidence = 0.6f;
  static constexpr int kMinSampleRate = 8000;

  /// Throws std::invalid_argument below kMinSampleRate.
  explicit PitchTracker(int sampleRate);
  ~PitchTracker();
  PitchTracker(const PitchTracker&) = delete;
  PitchTracker& operator=(const PitchTracker&) = delete;

  /// Feeds mono samples; appends to frames each 10 ms frame they complete.
  void Push(const float* samples, std::size_t count, std::vector<VoiceFrame>* frames);
  int SampleRate() const { return mRate; }

 private:
  struct Aubio;
  static void Free(Aubio* aubio);
  int mRate;
  std::size_t mHop;     // samples per frame
  std::size_t mWindow;  // samples analysed for each frame
  std::vector<float> mPending;  // samples of the frame being filled
  int64_t mFramesDone = 0;
  Aubio* mAubio;
};

/// The frames of a whole recording.
std::vector<VoiceFrame> TrackVoice(const std::vector<float>& mono, int sampleRate);
