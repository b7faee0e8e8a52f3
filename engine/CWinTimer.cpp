#include "engine/CWinTimer.h"

#include <linux/futex.h>
#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <exception>
#include <mutex>

#include "engine/CWinClock.h"
#include "platform/Handles.h"
#include "platform/Saturating.h"

namespace {
constexpr int64_t kNsPerUs = 1000;
constexpr int64_t kNsPerSecond = 1'000'000'000;
// Above every ordinary thread, below the kernel's interrupt threads.
constexpr int kTimerFifoPriority = 40;
constexpr int64_t kForever = -1;

static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t), "the futex word is the atomic itself");

// Sleeps while word holds expected, until woken or the monotonic instant
// deadlineNs (kForever: no deadline). May return early; callers look again.
void WaitWhileEqual(std::atomic<uint32_t>& word, uint32_t expected, int64_t deadlineNs) {
  timespec ts{static_cast<time_t>(deadlineNs / kNsPerSecond), static_cast<long>(deadlineNs % kNsPerSecond)};
  syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAIT_BITSET_PRIVATE, expected,
          deadlineNs == kForever ? nullptr : &ts, nullptr, FUTEX_BITSET_MATCH_ANY);
}

void WakeAll(std::atomic<uint32_t>& word) {
  syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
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
    BumpGeneration();
  }
  mThread.join();
}

int CWinTimer::MyThreadProc(void* param) {
  static_cast<CWinTimer*>(param)->ThreadEntry();
  return 0;
}

void CWinTimer::BumpGeneration() {
  mGeneration.fetch_add(1);
  WakeAll(mGeneration);
}

void CWinTimer::Cancel() {
  std::lock_guard lock(mStateLock);
  mActive = false;
  BumpGeneration();
}

void CWinTimer::CallMeWhen(int64_t usDate) {
  // One sample of the monotonic clock gives both "now" on this timer's clock
  // and the instant to sleep to.
  const int64_t nowNs = MonotonicNanoseconds();
  int64_t delta = SaturatingMul(usDate, kNsPerUs) - mWinClock->TimeAtNs(nowNs);
  if (delta < 0) delta = 0;
  std::lock_guard lock(mStateLock);
  mDeadlineNs = SaturatingAdd(nowNs, delta);
  mActive = true;
  BumpGeneration();
}

bool CWinTimer::IsCurrent(uint32_t gen) const {
  std::lock_guard lock(mStateLock);
  return mActive && gen == mGeneration.load();
}

bool CWinTimer::StillArmed() const { return IsCurrent(mFiringGeneration); }

void CWinTimer::Deliver() {
  try {
    CallUserProc();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vyrplayer: the timer's alarm failed: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "vyrplayer: the timer's alarm failed\n");
  }
}

void CWinTimer::ThreadEntry() {
  bool firedOnce = false;
  uint32_t fired = 0;  // the generation last delivered: one shot per arming
  for (;;) {
    uint32_t gen;
    bool armed;
    int64_t deadline;
    {
      std::lock_guard lock(mStateLock);
      if (mStop.load()) return;
      gen = mGeneration.load();
      armed = mActive && !(firedOnce && fired == gen);
      deadline = mDeadlineNs;
    }
    if (!armed) {
      WaitWhileEqual(mGeneration, gen, kForever);
      continue;
    }
    if (MonotonicNanoseconds() < deadline) {
      WaitWhileEqual(mGeneration, gen, deadline);
      continue;  // the deadline, a change or a spurious wake-up: look again
    }
    if (!IsCurrent(gen)) continue;
    firedOnce = true;
    fired = gen;
    mFiringGeneration = gen;
    Deliver();
  }
}
