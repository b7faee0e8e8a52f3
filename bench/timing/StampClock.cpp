#include "bench/timing/StampClock.h"

#include <time.h>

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
  void CallMeWhen(int32_t msDate) override {
    mScheduledNs.store(mStampClock->InstantOf(msDate));
    mInner->CallMeWhen(msDate);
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

int64_t MonotonicNs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

int64_t CurrentAlarmScheduleNs() { return tAlarmScheduleNs; }

XTimer* StampClock::NewTimer() { return new StampTimer(this, mInner.NewTimer()); }

int64_t StampClock::InstantOf(int32_t msDate) const {
  // The clock reads TimeAtCounter(counter) when the millisecond counter (the
  // monotonic clock in ms, 32 bits) reads counter; msDate is read at the
  // start of counter + (msDate - that).
  const int64_t nowMs = MonotonicNs() / 1'000'000;
  const int32_t nowOnClock = mInner.TimeAtCounter(static_cast<uint32_t>(nowMs));
  return (nowMs + (int64_t(msDate) - nowOnClock)) * 1'000'000;
}
