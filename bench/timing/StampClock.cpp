/*
 * Each timer stores its alarm's monotonic instant when armed, then publishes it in a thread-local
 * around the user callback, so code called there can read it without locking.
 */
#include "bench/timing/StampClock.h"

#include "platform/Handles.h"

namespace {
thread_local int64_t tAlarmScheduleNs = 0;

// Wraps a CWinTimer: arming records the scheduled instant, delivery exposes it.
class StampTimer : public XTimer {
 public:
  StampTimer(StampClock* clock, XTimer* inner) : XTimer(clock), mStampClock(clock), mInner(inner) {
    mInner->mProc = Deliver;
    mInner->mProcData = this;
  }
  ~StampTimer() override { delete mInner; }
  void Cancel() override { mInner->Cancel(); }
  void CallMeWhen(int64_t usDate) override {
    // Stored before the inner timer is armed, because a date already due can fire on the timer
    // thread before CallMeWhen returns.
    mScheduledNs.store(mStampClock->InstantOf(usDate));
    mInner->CallMeWhen(usDate);
  }
  bool StillArmed() const override { return mInner->StillArmed(); }

 private:
  static void Deliver(XTimer* inner) {
    auto* self = static_cast<StampTimer*>(inner->mProcData);
    tAlarmScheduleNs = self->mScheduledNs.load();
    self->CallUserProc();
    tAlarmScheduleNs = 0;
  }
  StampClock* mStampClock;
  XTimer* mInner;
  std::atomic<int64_t> mScheduledNs{0};
};
}  // namespace

int64_t CurrentAlarmScheduleNs() { return tAlarmScheduleNs; }

XTimer* StampClock::NewTimer() { return new StampTimer(this, mInner.NewTimer()); }

int64_t StampClock::InstantOf(int64_t usDate) const {
  // The clock reads TimeAtNs(now) when the monotonic clock reads now.
  const int64_t now = MonotonicNanoseconds();
  // If the clock reads 3,000,000 ns now, usDate 5000 gives now + 2,000,000; a past date gives an
  // instant before now.
  return now + (usDate * 1000 - mInner.TimeAtNs(now));
}
