#include "engine/CWinTimer.h"

#include <pthread.h>
#include <sched.h>
#include <time.h>

#include <algorithm>
#include <cerrno>

#include "engine/CWinClock.h"

namespace {
constexpr int64_t kNsPerMs = 1'000'000;
// A long sleep is taken in slices so that a cancelled or replaced alarm, or the
// destructor, never waits for an old deadline for longer than this.
constexpr int64_t kSliceNs = 10 * kNsPerMs;
// Above every ordinary thread, below the kernel's interrupt threads.
constexpr int kTimerFifoPriority = 40;

int64_t MonotonicNs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}
}  // namespace

CWinTimer::CWinTimer(CWinClock* theClock) : XTimer(theClock), mWinClock(theClock) {
  mThread = std::thread(MyThreadProc, this);
  sched_param param{};
  param.sched_priority = kTimerFifoPriority;
  pthread_setschedparam(mThread.native_handle(), SCHED_FIFO, &param);
}

CWinTimer::~CWinTimer() {
  {
    std::lock_guard lock(mStateLock);
    mStop.store(true);
    mActive = false;
    mGeneration.fetch_add(1);
    if (!mWakePending) {
      mWakePending = true;
      mMutex.release();
    }
  }
  mThread.join();
}

int CWinTimer::MyThreadProc(void* param) {
  static_cast<CWinTimer*>(param)->ThreadEntry();
  return 0;
}

void CWinTimer::Cancel() {
  std::lock_guard lock(mStateLock);
  mActive = false;
  mGeneration.fetch_add(1);
}

void CWinTimer::CallMeWhen(int32_t msDate) {
  // One sample of the system clock gives both "now" on this timer's clock and
  // the start of the current millisecond, so the deadline lands exactly on the
  // millisecond the alarm was scheduled for.
  const int64_t nowNs = MonotonicNs();
  const int64_t nowMs = nowNs / kNsPerMs;
  int64_t delta = int64_t(msDate) - mWinClock->TimeAtCounter(static_cast<uint32_t>(nowMs));
  if (delta < 0) delta = 1;
  std::lock_guard lock(mStateLock);
  mDeadlineNs = (nowMs + delta) * kNsPerMs;
  mActive = true;
  mGeneration.fetch_add(1);
  if (!mWakePending) {
    mWakePending = true;
    mMutex.release();
  }
}

bool CWinTimer::IsCurrent(uint32_t gen) const {
  std::lock_guard lock(mStateLock);
  return mActive && gen == mGeneration.load();
}

bool CWinTimer::StillArmed() const { return IsCurrent(mFiringGeneration); }

bool CWinTimer::SleepUntil(int64_t deadlineNs, uint32_t gen) {
  for (;;) {
    if (mStop.load() || mGeneration.load() != gen) return false;
    const int64_t now = MonotonicNs();
    if (now >= deadlineNs) return true;
    const int64_t until = std::min(deadlineNs, now + kSliceNs);
    timespec ts{static_cast<time_t>(until / 1'000'000'000), static_cast<long>(until % 1'000'000'000)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
  }
}

void CWinTimer::ThreadEntry() {
  for (;;) {
    mMutex.acquire();
    uint32_t gen;
    int64_t deadline;
    {
      std::lock_guard lock(mStateLock);
      mWakePending = false;
      if (mStop.load()) return;
      if (!mActive) continue;
      gen = mGeneration.load();
      deadline = mDeadlineNs;
    }
    if (!SleepUntil(deadline, gen)) {
      if (mStop.load()) return;
      continue;
    }
    if (!IsCurrent(gen)) continue;
    mFiringGeneration = gen;
    CallUserProc();
  }
}
