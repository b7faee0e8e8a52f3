#pragma once
// A real clock for the timing benchmark: a CWinClock whose timers remember,
// for the alarm being delivered, the monotonic instant it was scheduled for,
// so that a device called from inside the alarm can measure its lateness.
#include <atomic>
#include <cstdint>

#include "engine/CWinClock.h"

/// Monotonic time in ns (the clock CWinTimer sleeps on).
int64_t MonotonicNs();

/// The scheduled instant of the alarm running on this thread; 0 outside alarms.
int64_t CurrentAlarmScheduleNs();

class StampClock : public XClock {
 public:
  XTimer* NewTimer() override;
  int32_t GetCurTimeMS() override { return mInner.GetCurTimeMS(); }
  void Start() override { mInner.Start(); }
  void Stop() override { mInner.Stop(); }
  void Pause() override { mInner.Pause(); }
  void Restart() override { mInner.Restart(); }

  /// The monotonic instant (ns) at which this clock reads msDate.
  int64_t InstantOf(int32_t msDate) const;

 private:
  CWinClock mInner;
};
