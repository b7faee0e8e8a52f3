#pragma once
// The system's real clock: the monotonic clock, read relative to the last Start.
#include <atomic>
#include <cstdint>

#include "engine/XClock.h"

class CWinClock : public XClock {
 public:
  CWinClock() = default;

  /// A new CWinTimer (with its own thread) on this clock.
  XTimer* NewTimer() override;
  /// When running, us since the last Start; otherwise the frozen time.
  int64_t GetCurTimeUS() override;
  void Start() override;
  void Stop() override;
  void Pause() override;
  void Restart() override;

  /// What this clock reads, in ns, when the monotonic clock reads monotonicNs,
  /// so that a caller can relate one sample of the system clock to this clock.
  int64_t TimeAtNs(int64_t monotonicNs) const;

 private:
  std::atomic<bool> mRunning{false};
  std::atomic<int64_t> mStartNs{0};       // monotonic time of the last Start
  std::atomic<int64_t> mLastPausedNs{0};  // reported while not running
};
