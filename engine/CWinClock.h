#pragma once
// The system's real clock: the steady millisecond counter, 32 bits wide so that
// it wraps, read relative to the last Start.
#include <atomic>
#include <cstdint>

#include "engine/XClock.h"

class CWinClock : public XClock {
 public:
  CWinClock() = default;

  /// A new CWinTimer (with its own thread) on this clock.
  XTimer* NewTimer() override;
  /// When running, ms since the last Start (wrapping like 32-bit unsigned
  /// arithmetic); otherwise the frozen time.
  int32_t GetCurTimeMS() override;
  void Start() override;
  void Stop() override;
  void Pause() override;
  void Restart() override;

  /// What GetCurTimeMS answers when the millisecond counter reads counterMs, so
  /// that a caller can relate one sample of the system clock to this clock.
  int32_t TimeAtCounter(uint32_t counterMs) const;

 private:
  std::atomic<bool> mRunning{false};
  std::atomic<uint32_t> mStartDate{0};     // counter value at the last Start
  std::atomic<int32_t> mLastPausedDate{0};  // reported while not running
};
