/*
 * Derives its time from the monotonic clock by subtracting the start instant while running, and
 * reports a stored reading otherwise.
 */
#include "engine/CWinClock.h"

#include "engine/CWinTimer.h"
#include "platform/Handles.h"

namespace {
constexpr int64_t kNsPerUs = 1000;
}  // namespace

XTimer* CWinClock::NewTimer() { return new CWinTimer(this); }

int64_t CWinClock::TimeAtNs(int64_t monotonicNs) const {
  if (!mRunning.load()) return mLastPausedNs.load();
  return monotonicNs - mStartNs.load();
}

int64_t CWinClock::GetCurTimeUS() { return TimeAtNs(MonotonicNanoseconds()) / kNsPerUs; }

void CWinClock::Start() {
  mStartNs.store(MonotonicNanoseconds());
  mRunning.store(true);
}

void CWinClock::Stop() {
  mRunning.store(false);
  mStartNs.store(0);
  mLastPausedNs.store(0);
}

void CWinClock::Pause() {
  // Taken while mRunning is still set; once that is cleared, TimeAtNs would return the previous
  // frozen value instead.
  mLastPausedNs.store(TimeAtNs(MonotonicNanoseconds()));
  mRunning.store(false);
}

void CWinClock::Restart() { mRunning.store(true); }
