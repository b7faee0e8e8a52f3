#pragma once
// The song's time at a moment of a capture stream: the song's clock, read
// now and then beside the stream's frame time, interpolated between two
// readings. A moment while the song was paused or stopped, or between two
// readings across a jump of its position (a seek), has no song time: the voice
// heard then is not scored, and the voice after it lines up with the song again.
#include <cstdint>
#include <deque>
#include <optional>

class SongAnchors {
 public:
  /// Frame times count sampleRate frames a second.
  explicit SongAnchors(int sampleRate) : mRate(sampleRate) {}

  /// The song's time (ns) read at frame time frame, later than the ones
  /// before; none while the song does not play. Readings older than the
  /// stream keeps (a few seconds) are let go.
  void Add(int64_t frame, std::optional<int64_t> songNs);
  /// The song's time at frame; none while it did not play, across a jump, or
  /// outside the readings kept.
  std::optional<int64_t> SongNsAt(int64_t frame) const;

  /// The most the song's time may run ahead of the stream's (the Tempo
  /// control at its top) before two readings count as a jump.
  static constexpr int64_t kMaxRate = 4;

 private:
  struct Reading {
    int64_t frame;
    std::optional<int64_t> songNs;
  };
  int mRate;
  std::deque<Reading> mReadings;  // by frame
};
