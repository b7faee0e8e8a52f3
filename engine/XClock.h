#pragma once
// The real-time layer under the MIDI clock: a microsecond clock and one-shot
// timers bound to it, with 64-bit dates that never wrap.
#include <cstdint>

class XTimer;

class XClock {
 public:
  virtual ~XClock() = default;
  /// A new timer on this clock; the caller owns it.
  virtual XTimer* NewTimer() = 0;
  /// The current real date in us on this clock's own time base (0 at Start).
  virtual int64_t GetCurTimeUS() = 0;
  /// Counts again from 0.
  virtual void Start() = 0;
  /// Stops counting; the reported time is 0.
  virtual void Stop() = 0;
  /// Freezes the reported time.
  virtual void Pause() = 0;
  /// Counts on from the last Start, as if never paused.
  virtual void Restart() = 0;
};

class XTimer {
 public:
  using Proc = void (*)(XTimer*);

  explicit XTimer(XClock* theClock) : mClock(theClock) {}
  virtual ~XTimer() = default;
  XTimer(const XTimer&) = delete;
  XTimer& operator=(const XTimer&) = delete;

  /// Disarms the timer: an alarm not yet delivered is not delivered.
  virtual void Cancel() = 0;
  /// Arms the timer (one shot) for the clock's real date usDate; a date now or
  /// in the past fires at once. Replaces any earlier arming.
  virtual void CallMeWhen(int64_t usDate) = 0;
  /// Called from inside the callback, possibly after waiting for a lock: true
  /// when the alarm being delivered has been neither cancelled nor re-armed
  /// since it fired, so a late callback can tell that it must do nothing.
  virtual bool StillArmed() const { return true; }

  /// Runs mProc with this timer; raises 'nilP' when no callback is set.
  void CallUserProc();

  XClock* mClock;
  Proc mProc = nullptr;
  void* mProcData = nullptr;
};
