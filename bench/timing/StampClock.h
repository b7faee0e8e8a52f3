#pragma once
// A real clock for the timing benchmark: a CWinClock whose timers remember,
// for the alarm being delivered, the monotonic instant it was scheduled for,
// so that a device called from inside the alarm can measure its lateness.
#include <atomic>
#include <cstdint>

#include "engine/CWinClock.h"

/// The scheduled instant of the alarm running on this thread; 0 outside alarms.
int64_t CurrentAlarmScheduleNs();

class StampClock : public XClock {
 public:
  XTimer* NewTimer() override;
  int64_t GetCurTimeUS() override { return mInner.GetCurTimeUS(); }
  void Start() override { mInner.Start(); }
  void Stop() override { mInner.Stop(); }
  void Pause() override { mInner.Pause(); }
  void Restart() override { mInner.Restart(); }

  /// The monotonic instant (ns) at which this clock reads usDate.
  int64_t InstantOf(int64_t usDate) const;

 private:
  CWinClock mInner;
};
