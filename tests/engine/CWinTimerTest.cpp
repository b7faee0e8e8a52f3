#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <semaphore>
#include <string>
#include <thread>

#include "engine/CWinClock.h"
#include "engine/CWinTimer.h"
#include "engine/MIDIClock.h"
#include "engine/MIDITimer.h"
#include "platform/Handles.h"
#include "platform/VyrError.h"

using namespace std::chrono_literals;

namespace {
// Counts callbacks and lets the test wait for one, with a generous safety
// limit so that a broken timer fails the test instead of hanging it.
struct Catcher {
  std::atomic<int> calls{0};
  std::counting_semaphore<100> fired{0};
  bool WaitForCall() { return fired.try_acquire_for(60s); }
  static void Proc(XTimer* t) {
    auto* self = static_cast<Catcher*>(t->mProcData);
    ++self->calls;
    self->fired.release();
  }
};

struct CWinTimerTest : ::testing::Test {
  CWinClock clock;
  Catcher catcher;
  XTimer* timer = nullptr;
  void SetUp() override {
    clock.Start();
    timer = clock.NewTimer();
    timer->mProc = Catcher::Proc;
    timer->mProcData = &catcher;
  }
  void TearDown() override { delete timer; }
};
}  // namespace

TEST(CWinClock, StartStopPauseRestart) {
  CWinClock clock;
  EXPECT_EQ(clock.GetCurTimeUS(), 0);
  clock.Start();
  std::this_thread::sleep_for(20ms);
  const int64_t t = clock.GetCurTimeUS();
  EXPECT_GE(t, 20'000);
  clock.Pause();
  const int64_t frozen = clock.GetCurTimeUS();
  std::this_thread::sleep_for(15ms);
  EXPECT_EQ(clock.GetCurTimeUS(), frozen);
  clock.Restart();  // counts from the last Start: the pause is not subtracted
  EXPECT_GE(clock.GetCurTimeUS(), frozen + 15'000);
  clock.Stop();
  EXPECT_EQ(clock.GetCurTimeUS(), 0);
}

TEST(CWinClock, ReadsTheMonotonicClockFromTheLastStart) {
  CWinClock clock;
  const int64_t before = MonotonicNanoseconds();
  clock.Start();
  const int64_t sample = MonotonicNanoseconds();
  EXPECT_GE(clock.TimeAtNs(sample), 0);
  EXPECT_LE(clock.TimeAtNs(sample), sample - before);
  // Days of play are no special case: 64 bits never wrap.
  const int64_t week = int64_t{7} * 24 * 3600 * 1'000'000'000;
  EXPECT_EQ(clock.TimeAtNs(sample + week), clock.TimeAtNs(sample) + week);
}

TEST_F(CWinTimerTest, FiresOnceNoEarlierThanItsDate) {
  const auto armed = std::chrono::steady_clock::now();
  timer->CallMeWhen(clock.GetCurTimeUS() + 30'000);
  ASSERT_TRUE(catcher.WaitForCall());
  EXPECT_GE(std::chrono::steady_clock::now() - armed, 29ms);
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(catcher.calls, 1) << "one shot";
}

TEST_F(CWinTimerTest, PastAndPresentDatesFire) {
  timer->CallMeWhen(clock.GetCurTimeUS() - 500'000);
  ASSERT_TRUE(catcher.WaitForCall());
  timer->CallMeWhen(clock.GetCurTimeUS());
  ASSERT_TRUE(catcher.WaitForCall());
  EXPECT_EQ(catcher.calls, 2);
}

TEST_F(CWinTimerTest, CancelBeforeTheDateMeansNoCallback) {
  timer->CallMeWhen(clock.GetCurTimeUS() + 300'000);
  timer->Cancel();
  std::this_thread::sleep_for(500ms);
  EXPECT_EQ(catcher.calls, 0);
}

TEST_F(CWinTimerTest, RearmingReplacesTheSleepInProgress) {
  // An alarm far away is replaced by a near one: the near one fires, the far
  // one never does.
  timer->CallMeWhen(clock.GetCurTimeUS() + int64_t{3600} * 1'000'000);
  std::this_thread::sleep_for(20ms);
  timer->CallMeWhen(clock.GetCurTimeUS() + 10'000);
  ASSERT_TRUE(catcher.WaitForCall());
  EXPECT_EQ(catcher.calls, 1);
}

TEST_F(CWinTimerTest, ArmingForNowAfterACancelWakesTheSleepingThreadAtOnce) {
  // The thread sleeps towards a deadline an hour away; the cancel and the new
  // arming must wake it, not wait for any slice of that sleep (a call within
  // the wait's minute shows it). The figure itself is measured by bench/timing.
  timer->CallMeWhen(clock.GetCurTimeUS() + int64_t{3600} * 1'000'000);
  std::this_thread::sleep_for(20ms);
  timer->Cancel();
  timer->CallMeWhen(clock.GetCurTimeUS());
  ASSERT_TRUE(catcher.WaitForCall());
  EXPECT_EQ(catcher.calls, 1);
}

TEST_F(CWinTimerTest, AnErrorFromTheCallbackIsReportedOnceAndTheThreadLivesOn) {
  timer->mProc = [](XTimer* t) {
    auto* c = static_cast<Catcher*>(t->mProcData);
    const bool first = c->calls++ == 0;
    c->fired.release();
    if (first) throw VyrError(kErrAssert);
  };
  testing::internal::CaptureStderr();
  timer->CallMeWhen(clock.GetCurTimeUS());
  ASSERT_TRUE(catcher.WaitForCall());
  std::this_thread::sleep_for(50ms);  // the report follows the callback
  timer->CallMeWhen(clock.GetCurTimeUS());
  ASSERT_TRUE(catcher.WaitForCall()) << "the timer still fires";
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(catcher.calls, 2);
  const size_t at = err.find("asrt");
  ASSERT_NE(at, std::string::npos) << err;
  EXPECT_EQ(err.find("asrt", at + 1), std::string::npos) << "reported once: " << err;
}

TEST_F(CWinTimerTest, TwoArmingsInsideOneCallbackGiveOneWakeUpWithTheLaterDate) {
  struct Rearm {
    Catcher* catcher;
    CWinClock* clock;
    std::atomic<int> n{0};
    std::atomic<int64_t> armedNs{0};
  } rearm{&catcher, &clock};
  timer->mProcData = &rearm;
  timer->mProc = [](XTimer* t) {
    auto* r = static_cast<Rearm*>(t->mProcData);
    if (r->n++ == 0) {
      r->armedNs = std::chrono::steady_clock::now().time_since_epoch().count();
      t->CallMeWhen(r->clock->GetCurTimeUS() + 5'000);
      t->CallMeWhen(r->clock->GetCurTimeUS() + 80'000);
    }
    r->catcher->fired.release();
  };
  timer->CallMeWhen(clock.GetCurTimeUS());
  ASSERT_TRUE(catcher.WaitForCall());
  ASSERT_TRUE(catcher.WaitForCall());
  const int64_t second = std::chrono::steady_clock::now().time_since_epoch().count();
  EXPECT_GE(second - rearm.armedNs, 79'000'000) << "the later arming wins";
  std::this_thread::sleep_for(150ms);
  EXPECT_EQ(rearm.n, 2);
}

TEST_F(CWinTimerTest, DestroyingWithAFarAlarmPendingEndsTheThread) {
  timer->CallMeWhen(clock.GetCurTimeUS() + int64_t{3600} * 1'000'000);
  std::this_thread::sleep_for(5ms);
  delete timer;  // must not wait for the hour
  timer = nullptr;
  EXPECT_EQ(catcher.calls, 0);
}

TEST(MIDITimer, AnAlarmWaitingForTheSerialiserSeesItsCancellation) {
  PIMutex serializer;
  MIDIClock clock(new CWinClock);
  MIDITimer timer(&clock);
  std::atomic<int> calls{0};
  timer.mData = &calls;
  timer.mProc = [](MIDITimer* t) { ++*static_cast<std::atomic<int>*>(t->mData); };
  timer.SetSerializer(&serializer);
  clock.SetTempo(500000);
  clock.SetDivision(480);
  clock.StartPaused();
  clock.Restart();
  {
    std::lock_guard hold(serializer);  // as a transport operation would
    timer.CallMeWhen(0);
    std::this_thread::sleep_for(50ms);  // the alarm wakes and blocks on the lock
    timer.Cancel();
  }
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(clock.GetDate(), 0);
}
