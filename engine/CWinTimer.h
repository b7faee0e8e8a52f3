#pragma once
// A one-shot timer with a thread of its own. Every arming and every Cancel
// advances a generation number and wakes the thread at once; the thread sleeps
// on that number until the armed deadline (absolute, on the monotonic clock) or
// the next change, so a re-arming or a cancel never waits for an old sleep, and
// a wake-up that belongs to an older generation does nothing.
#include <atomic>
#include <cstdint>
#include <thread>

#include "engine/XClock.h"
#include "engine/msgbox/PIMutex.h"

class CWinClock;

class CWinTimer : public XTimer {
 public:
  /// Starts the timer thread at once, asking for real-time priority (a refusal
  /// is ignored).
  explicit CWinTimer(CWinClock* theClock);
  /// Ends the thread: stop flag, wake-up, join. Must not be called from the
  /// timer's own callback.
  ~CWinTimer() override;

  /// Disarms; a sleep in progress is abandoned and its callback skipped. Does
  /// not wait for a callback that is already running.
  void Cancel() override;
  /// Arms for usDate on the clock; a date now or in the past fires at once.
  void CallMeWhen(int64_t usDate) override;
  /// True while the alarm being delivered is still the latest arming.
  bool StillArmed() const override;
  /// The thread that runs the alarms, so that a caller can tell it from others.
  std::thread::id ThreadId() const { return mThread.get_id(); }

  /// Thread body entry: runs ThreadEntry on the CWinTimer param, returns 0.
  static int MyThreadProc(void* param);

 private:
  void ThreadEntry();
  /// Runs the callback; an exception from it is reported on stderr and goes no
  /// further, so the thread (and the process) lives on.
  void Deliver();
  /// Advances the generation and wakes the thread; mStateLock must be held.
  void BumpGeneration();
  bool IsCurrent(uint32_t gen) const;

  CWinClock* mWinClock;
  mutable PIMutex mStateLock;  // guards the arming below, briefly
  bool mActive = false;
  int64_t mDeadlineNs = 0;  // CLOCK_MONOTONIC
  std::atomic<uint32_t> mGeneration{0};  // also the word the thread sleeps on
  uint32_t mFiringGeneration = 0;        // the timer thread's own
  std::atomic<bool> mStop{false};
  std::thread mThread;
};
