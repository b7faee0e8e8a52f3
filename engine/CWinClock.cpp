#include "engine/CWinClock.h"

#include "engine/CWinTimer.h"
#include "platform/Handles.h"

XTimer* CWinClock::NewTimer() { return new CWinTimer(this); }

int32_t CWinClock::TimeAtCounter(uint32_t counterMs) const {
  if (!mRunning.load()) return mLastPausedDate.load();
  return static_cast<int32_t>(counterMs - mStartDate.load());
}

int32_t CWinClock::GetCurTimeMS() { return TimeAtCounter(MillisecondCounter()); }

void CWinClock::Start() {
  mStartDate.store(MillisecondCounter());
  mRunning.store(true);
}

void CWinClock::Stop() {
  mRunning.store(false);
  mStartDate.store(0);
  mLastPausedDate.store(0);
}

void CWinClock::Pause() {
  mLastPausedDate.store(GetCurTimeMS());
  mRunning.store(false);
}

void CWinClock::Restart() { mRunning.store(true); }
