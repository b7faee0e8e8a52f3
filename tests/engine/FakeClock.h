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
    mArmed = false;
  }
  void CallMeWhen(int32_t msDate) override {
    mArmings.push_back(msDate);
    mArmed = true;
  }
  bool StillArmed() const override { return mArmed; }
  /// Delivers the armed alarm as the timer thread would.
  void Fire() { CallUserProc(); }

  std::vector<int32_t> mArmings;
  int mCancels = 0;
  bool mArmed = false;
};

class FakeClock : public XClock {
 public:
  XTimer* NewTimer() override {
    mLastTimer = new FakeTimer(this);
    return mLastTimer;
  }
  int32_t GetCurTimeMS() override { return mRunning ? mNow - mStart : mFrozen; }
  void Start() override {
    mStart = mNow;
    mRunning = true;
  }
  void Stop() override {
    mRunning = false;
    mFrozen = 0;
  }
  void Pause() override {
    mFrozen = GetCurTimeMS();
    mRunning = false;
  }
  void Restart() override { mRunning = true; }

  int32_t mNow = 1000;  // the "system" time the test moves
  int32_t mStart = 0;
  int32_t mFrozen = 0;
  bool mRunning = false;
  FakeTimer* mLastTimer = nullptr;
};
