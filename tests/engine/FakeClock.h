#pragma once
// A hand-driven real clock and timer for unit tests of the MIDI clock layer:
// time moves only when the test says so, and arming is recorded, not slept on.
#include <cstdint>
#include <vector>

#include "engine/XClock.h"

class FakeTimer : public XTimer {
 public:
  using XTimer::XTimer;
  void Cancel() override {
    ++mCancels;
    ++mGeneration;
    mArmed = false;
    mPending = false;
  }
  void CallMeWhen(int64_t usDate) override {
    mArmings.push_back(usDate);
    ++mGeneration;
    mArmed = true;
    mPending = true;
  }
  bool StillArmed() const override { return mArmed && mFiring == mGeneration; }
  /// Delivers the pending alarm as the timer thread would; false when none is pending.
  bool Fire() {
    if (!mPending) return false;
    mPending = false;
    mFiring = mGeneration;
    CallUserProc();
    return true;
  }
  /// Delivers an alarm that woke before a Cancel or a new arming took effect.
  void FireStale() {
    mFiring = mGeneration - 1;
    CallUserProc();
  }

  std::vector<int64_t> mArmings;  // us
  int mCancels = 0;
  bool mArmed = false;
  bool mPending = false;  // armed and not yet delivered
  int mGeneration = 0;
  int mFiring = -1;
};

class FakeClock : public XClock {
 public:
  XTimer* NewTimer() override {
    mLastTimer = new FakeTimer(this);
    return mLastTimer;
  }
  int64_t GetCurTimeUS() override { return mRunning ? mNow - mStart : mFrozen; }
  void Start() override {
    mStart = mNow;
    mRunning = true;
  }
  void Stop() override {
    mRunning = false;
    mFrozen = 0;
  }
  void Pause() override {
    mFrozen = GetCurTimeUS();
    mRunning = false;
  }
  void Restart() override { mRunning = true; }

  int64_t mNow = 1'000'000;  // the "system" time in us, moved by the test
  int64_t mStart = 0;
  int64_t mFrozen = 0;
  bool mRunning = false;
  FakeTimer* mLastTimer = nullptr;
};
