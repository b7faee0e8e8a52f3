/*
 * Virtual time is one counter that FireNext alone advances; clock readings are offsets from it,
 * and an armed date is turned at once into an instant on it. A caller arms the timer and repeats
 * FireNext until it returns false; a callback that re-arms keeps that loop going.
 */
#include "engine/virtual/VirtualClock.h"

#include <algorithm>

#include "platform/Saturating.h"

class VirtualTimer : public XTimer {
 public:
  explicit VirtualTimer(VirtualClock* clock) : XTimer(clock), mVirtualClock(clock) {}
  void Cancel() override {
    ++mGeneration;
    mPending = false;
  }
  void CallMeWhen(int64_t usDate) override {
    ++mGeneration;
    mPending = true;
    mDeadlineUs = mVirtualClock->InstantOf(usDate);
  }
  // False once the callback, or code it calls, has re-armed or cancelled, since both advance
  // mGeneration past the value Deliver noted.
  bool StillArmed() const override { return mFiring == mGeneration; }

  bool Pending() const { return mPending; }
  int64_t DeadlineUs() const { return mDeadlineUs; }
  void Deliver() {
    // Cleared before the callback, so that an arming made inside it stays pending.
    mPending = false;
    mFiring = mGeneration;
    CallUserProc();
  }

 private:
  VirtualClock* mVirtualClock;
  bool mPending = false;
  int64_t mDeadlineUs = 0;
  uint64_t mGeneration = 0;
  uint64_t mFiring = 0;
};

XTimer* VirtualClock::NewTimer() {
  mTimer = new VirtualTimer(this);
  return mTimer;
}

int64_t VirtualClock::GetCurTimeUS() { return ClockTimeUs(); }

int64_t VirtualClock::ClockTimeUs() const { return mRunning ? mNowUs - mStartUs : mFrozenUs; }

void VirtualClock::Start() {
  mStartUs = mNowUs;
  mRunning = true;
}

void VirtualClock::Stop() {
  mRunning = false;
  mFrozenUs = 0;
}

void VirtualClock::Pause() {
  mFrozenUs = ClockTimeUs();
  mRunning = false;
}

void VirtualClock::Restart() { mRunning = true; }

int64_t VirtualClock::InstantOf(int64_t usDate) const {
  // At instant 5000 with the clock reading 2000, date 2500 gives 5500.
  return SaturatingAdd(mNowUs, usDate - ClockTimeUs());
}

bool VirtualClock::FireNext() {
  if (!mTimer || !mTimer->Pending()) return false;
  mNowUs = std::max(mNowUs, mTimer->DeadlineUs());
  mTimer->Deliver();
  return true;
}

bool VirtualClock::NextAlarm(int64_t* instantUs) const {
  if (!mTimer || !mTimer->Pending()) return false;
  *instantUs = std::max(mNowUs, mTimer->DeadlineUs());
  return true;
}
