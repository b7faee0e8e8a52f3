#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <semaphore>
#include <thread>

#include "engine/CWinClock.h"
#include "engine/CWinTimer.h"
#include "engine/MIDIClock.h"
#include "engine/MIDITimer.h"
#include "platform/Handles.h"

using namespace std::chrono_literals;

namespace {
// Counts callbacks and lets the test wait for one, with a generous safety
// limit so that a broken timer fails the test instead of hanging it.
struct Catcher {
  std::atomic<int> calls{0};
  std::counting_semaphore<100> fired{0};
  bool WaitForCall() { return fired.try_acquire_for(10s); }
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
  EXPECT_EQ(clock.GetCurTimeMS(), 0);
  clock.Start();
  std::this_thread::sleep_for(20ms);
  const int32_t t = clock.GetCurTimeMS();
  EXPECT_GE(t, 20);
  clock.Pause();
  const int32_t frozen = clock.GetCurTimeMS();
  std::this_thread::sleep_for(15ms);
  EXPECT_EQ(clock.GetCurTimeMS(), frozen);
  clock.Restart();  // counts from the last Start: the pause is not subtracted
  EXPECT_GE(clock.GetCurTimeMS(), frozen + 15);
  clock.Stop();
  EXPECT_EQ(clock.GetCurTimeMS(), 0);
}

TEST(CWinClock, TimeWrapsLikeUnsigned32BitArithmetic) {
  CWinClock clock;
  clock.Start();
  const uint32_t now = MillisecondCounter();
  // A counter that has wrapped past zero since Start still gives a small positive time.
  EXPECT_EQ(clock.TimeAtCounter(now + 5), clock.TimeAtCounter(now) + 5);
  const int32_t base = clock.TimeAtCounter(now);
  EXPECT_EQ(clock.TimeAtCounter(now + 0xFFFFFFFFu), base - 1);
}

TEST_F(CWinTimerTest, FiresOnceNoEarlierThanItsDate) {
  const auto armed = std::chrono::steady_clock::now();
  timer->CallMeWhen(clock.GetCurTimeMS() + 30);
  ASSERT_TRUE(catcher.WaitForCall());
  EXPECT_GE(std::chrono::steady_clock::now() - armed, 29ms);
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(catcher.calls, 1) << "one shot";
}

TEST_F(CWinTimerTest, PastAndPresentDatesFire) {
  timer->CallMeWhen(clock.GetCurTimeMS() - 500);
  ASSERT_TRUE(catcher.WaitForCall());
  timer->CallMeWhen(clock.GetCurTimeMS());
  ASSERT_TRUE(catcher.WaitForCall());
  EXPECT_EQ(catcher.calls, 2);
}

TEST_F(CWinTimerTest, CancelBeforeTheDateMeansNoCallback) {
  timer->CallMeWhen(clock.GetCurTimeMS() + 300);
  timer->Cancel();
  std::this_thread::sleep_for(500ms);
  EXPECT_EQ(catcher.calls, 0);
}

TEST_F(CWinTimerTest, RearmingReplacesTheSleepInProgress) {
  // An alarm far away is replaced by a near one: the near one fires, the far
  // one never does.
  timer->CallMeWhen(clock.GetCurTimeMS() + 60000);
  std::this_thread::sleep_for(20ms);
  timer->CallMeWhen(clock.GetCurTimeMS() + 10);
  ASSERT_TRUE(catcher.WaitForCall());
  EXPECT_EQ(catcher.calls, 1);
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
      t->CallMeWhen(r->clock->GetCurTimeMS() + 5);
      t->CallMeWhen(r->clock->GetCurTimeMS() + 80);
    }
    r->catcher->fired.release();
  };
  timer->CallMeWhen(clock.GetCurTimeMS());
  ASSERT_TRUE(catcher.WaitForCall());
  ASSERT_TRUE(catcher.WaitForCall());
  const int64_t second = std::chrono::steady_clock::now().time_since_epoch().count();
  EXPECT_GE(second - rearm.armedNs, 79'000'000) << "the later arming wins";
  std::this_thread::sleep_for(150ms);
  EXPECT_EQ(rearm.n, 2);
}

TEST_F(CWinTimerTest, DestroyingWithAFarAlarmPendingEndsTheThread) {
  timer->CallMeWhen(clock.GetCurTimeMS() + 3600 * 1000);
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
