#pragma once
// A real clock that moves only when its owner says so. Its timer records the
// armed deadline instead of sleeping; FireNext moves time to that deadline and
// delivers the alarm on the caller's thread. Engine code cannot tell it from
// the system clock, so a song runs through the real engine without waiting.
// Shaped like the system clock: Start counts from 0 again, Stop reads 0, Pause
// freezes, while NowUs keeps the time elapsed since construction. Not
// thread-safe: one thread arms and fires.
#include <cstdint>

#include "engine/XClock.h"

class VirtualTimer;

class VirtualClock : public XClock {
 public:
  VirtualClock() = default;

  /// The clock's one timer (the clock keeps a pointer to the latest one made).
  XTimer* NewTimer() override;
  int64_t GetCurTimeUS() override;
  void Start() override;
  void Stop() override;
  void Pause() override;
  void Restart() override;

  /// Time in us since the clock was made; never goes back.
  int64_t NowUs() const { return mNowUs; }
  /// The instant (on the NowUs scale) at which this clock reads usDate.
  int64_t InstantOf(int64_t usDate) const;
  /// When an alarm is armed and not yet delivered: moves time to its deadline
  /// (never back) and delivers it, then true; false when none is pending.
  /// Errors raised by the alarm pass to the caller.
  bool FireNext();
  /// The instant (on the NowUs scale) at which FireNext would deliver the
  /// pending alarm; false when none is pending.
  bool NextAlarm(int64_t* instantUs) const;

 private:
  int64_t ClockTimeUs() const;

  VirtualTimer* mTimer = nullptr;  // owned by whoever asked for it
  int64_t mNowUs = 0;
  int64_t mStartUs = 0;   // NowUs at the last Start
  int64_t mFrozenUs = 0;  // read while not running
  bool mRunning = false;
};
