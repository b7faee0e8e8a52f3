#pragma once
// A one-shot timer with a thread of its own. The thread waits on a binary
// semaphore; each CallMeWhen sets an absolute monotonic deadline and releases
// the semaphore once, so at most one wake-up is ever pending. Every arming and
// every Cancel advances a generation number: a wake-up that belongs to an older
// generation does nothing, so a cancelled alarm never fires late.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <semaphore>
#include <thread>

#include "engine/XClock.h"
#include "engine/msgbox/PIMutex.h"

class CWinClock;

class CWinTimer : public XTimer {
 public:
  /// Starts the timer thread at once, asking for real-time priority (a refusal
  /// is ignored).
  explicit CWinTimer(CWinClock* theClock);
  /// Ends the thread: stop flag, final wake-up, join. Must not be called from
  /// the timer's own callback.
  ~CWinTimer() override;

  /// Disarms; a sleep in progress is abandoned and its callback skipped. Does
  /// not wait for a callback that is already running.
  void Cancel() override;
  /// Arms for msDate on the clock: delta = msDate - now, a negative delta
  /// becomes 1 ms, a zero delta fires at once.
  void CallMeWhen(int32_t msDate) override;
  /// True while the alarm being delivered is still the latest arming.
  bool StillArmed() const override;

  /// Thread body entry: runs ThreadEntry on the CWinTimer param, returns 0.
  static int MyThreadProc(void* param);

 private:
  void ThreadEntry();
  /// Sleeps to deadlineNs; false when the sleep was abandoned (stop, or the
  /// arming of generation gen was cancelled or replaced meanwhile).
  bool SleepUntil(int64_t deadlineNs, uint32_t gen);
  bool IsCurrent(uint32_t gen) const;

  CWinClock* mWinClock;
  std::binary_semaphore mMutex{0};  // the wake-up semaphore
  mutable PIMutex mStateLock;    // guards the arming below, briefly
  bool mActive = false;
  bool mWakePending = false;  // the semaphore is signalled: never release it twice
  int64_t mDeadlineNs = 0;  // CLOCK_MONOTONIC
  std::atomic<uint32_t> mGeneration{0};
  uint32_t mFiringGeneration = 0;  // the timer thread's own
  std::atomic<bool> mStop{false};
  std::thread mThread;
};
