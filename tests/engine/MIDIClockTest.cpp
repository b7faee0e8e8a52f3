/*
 * Checks how MIDIClock and MIDITimer turn dates in ticks into real deadlines in microseconds, and
 * back, using a fake real clock that moves only when a test moves it. Arming the MIDI timer
 * records a deadline in the fake timer; the test reads it, advances the time and fires the alarm,
 * which brings the clock's date forward. Tempo and division must be set and the clock started
 * before deadlines mean anything. The remaining tests cover the clock's states, pausing, stale
 * alarms and values that are out of range or unusable.
 */
#include <gtest/gtest.h>

#include <limits>

#include "FakeClock.h"
#include "engine/MIDIClock.h"
#include "engine/MIDITimer.h"
#include "platform/VyrError.h"
#include "support/RaisedCode.h"

namespace {

// Members are built in the order declared, and each needs the one before it: the clock takes the
// fake clock, and the timer takes the clock's address. At the default settings here 480 ticks last
// 500 ms.
struct MIDIClockTest : ::testing::Test {
  FakeClock* real = new FakeClock;
  MIDIClock clock{real};
  MIDITimer timer{&clock};
  void SetUp() override {
    clock.SetTempo(500000);
    clock.SetDivision(480);
    // A delivered alarm runs mProc, so tests that look only at deadlines get one that does
    // nothing.
    timer.mProc = [](MIDITimer*) {};
  }
  FakeTimer* Rt() { return real->mLastTimer; }
  /// Starts running with the clock reading 0.
  void Run() {
    clock.StartPaused();
    clock.Restart();
  }
  /// The alarm armed for date, delivered on time: returns its real date in us.
  int64_t ArmAndFire(int32_t date) {
    timer.CallMeWhen(date);
    const int64_t at = Rt()->mArmings.back();
    // Deadlines count from the start of the real clock, whereas mNow is the system time, so mStart
    // is added to land exactly on the deadline.
    real->mNow = real->mStart + at;
    Rt()->Fire();
    return at;
  }
};
}  // namespace

TEST_F(MIDIClockTest, EveryDeadlineIsTheExactTimeOfItsDateNoRoundingAccumulates) {
  struct Case {
    int32_t division, step;
  };
  // One alarm per step ticks over 20 quarter notes at 500 ms each: every
  // deadline stays within half a microsecond of the exact time.
  for (Case c : {Case{96, 1}, Case{480, 3}, Case{960, 1}, Case{1920, 7}}) {
    FakeClock* r = new FakeClock;
    MIDIClock k(r);
    MIDITimer t(&k);
    t.mProc = [](MIDITimer*) {};
    k.SetTempo(500000);
    k.SetDivision(c.division);
    k.StartPaused();
    k.Restart();
    // Each arming starts from the date the previous alarm reached, so rounding at every step would
    // add up. At division 960 a tick lasts 520.83 us; rounded to 521 each time, the last of 19,200
    // ticks would be 3.2 ms late.
    for (int32_t date = 0; date <= 20 * c.division; date += c.step) {
      t.CallMeWhen(date);
      const int64_t at = r->mLastTimer->mArmings.back();
      const double exact = double(date) * 500000.0 / c.division;
      ASSERT_NEAR(double(at), exact, 0.5) << c.division << " date " << date;
      r->mNow = r->mStart + at;
      r->mLastTimer->Fire();
    }
  }
}

TEST_F(MIDIClockTest, ATempoChangeTakesEffectFromTheDateReached) {
  Run();
  EXPECT_EQ(ArmAndFire(480), 500'000);
  clock.SetTempo(250000);  // as a Set Tempo event at 480 does
  // The first 480 ticks keep their 500 ms and the next 480 take 250 ms at the new tempo; time
  // already passed is not rescaled.
  EXPECT_EQ(ArmAndFire(960), 750'000);
  clock.SetTempo(1000000);
  timer.CallMeWhen(961);  // one tick at 1 s per quarter note: 2083.33 us
  EXPECT_EQ(Rt()->mArmings.back(), 752'083);
}

TEST_F(MIDIClockTest, TimeCodeDivisionPlaysAtItsRealRateWhateverTheTempo) {
  struct Case {
    int32_t division, ticks;
    // The last case tells the exact rate 30000/1001 from a rounded 29.97: 1199 ticks last
    // 1,000,165.8 us at the former, giving 1,000,166, but 1,000,166.8 us at the latter, which
    // would give 1,000,167.
    int64_t us;
  };
  // 0xE250: 30 fps x 80 ticks; 0xE728: 25 x 40; 0xE850: 24 x 80; 0xE328: 29.97 x 40.
  for (Case c : {Case{int16_t(0xE250), 2400, 1'000'000}, Case{int16_t(0xE728), 1000, 1'000'000},
                 Case{int16_t(0xE850), 960, 500'000}, Case{int16_t(0xE328), 1199, 1'000'166}}) {
    // A time-code tick has a fixed length, so all three tempos must give the same deadline.
    for (int32_t tempo : {500000, 1000, 8000000}) {
      FakeClock* r = new FakeClock;
      MIDIClock k(r);
      MIDITimer t(&k);
      k.SetTempo(tempo);
      k.SetDivision(c.division);
      k.StartPaused();
      k.Restart();
      t.CallMeWhen(c.ticks);
      EXPECT_EQ(r->mLastTimer->mArmings.back(), c.us) << c.division << " " << tempo;
    }
  }
}

TEST_F(MIDIClockTest, HugeDatesSaturateInsteadOfWrapping) {
  clock.SetTempo(0xFFFFFF);  // the largest Set Tempo: 16.8 s per quarter note
  clock.SetDivision(1);
  Run();
  timer.CallMeWhen(std::numeric_limits<int32_t>::max());
  const int64_t far = Rt()->mArmings.back();
  EXPECT_GT(far, int64_t{1} << 50) << "about 36 billion seconds, positive";
  clock.SetDivision(480);
  clock.SetTempo(500000);
  // At 480 ticks per 500 ms this time is about 4.4e15 ticks, far beyond a 32-bit date, and the
  // result must still not turn negative.
  real->mNow = std::numeric_limits<int64_t>::max() / 2;
  EXPECT_GE(clock.GetInterpDate(), 0);
}

TEST_F(MIDIClockTest, UnusableDivisionRaisesInsteadOfDividingByZero) {
  // 0xE200 is not zero as a number, but its low byte gives zero ticks per frame, so a tick has no
  // length there either.
  for (int32_t division : {0, int32_t(int16_t(0xE200))}) {
    EXPECT_FALSE(MIDIClock::IsUsableDivision(division));
    clock.SetDivision(division);
    clock.StartPaused();
    clock.Restart();
    // The setter accepts the bad division; it is arming that raises, while asking for the
    // interpolated date just gives 0.
    EXPECT_EQ(RaisedCode([&] { timer.CallMeWhen(10); }), kErrAssert);
    EXPECT_EQ(clock.GetInterpDate(), 0);
    clock.Stop();
  }
  EXPECT_TRUE(MIDIClock::IsUsableDivision(1));
  EXPECT_TRUE(MIDIClock::IsUsableDivision(-1));  // 1 fps x 255 ticks: odd but timeable
}

// The length is division * 4 * num / den: 6/8 at 480 gives 1920 * 6 / 8 = 1440. A zero denominator
// gives 0, and the last row needs a result wider than 16 bits.
TEST(GetMeasureLen, Table) {
  struct Case {
    int32_t division, num, den, len;
  };
  for (Case c : {Case{480, 4, 4, 1920}, Case{480, 3, 4, 1440}, Case{480, 6, 8, 1440},
                 Case{96, 4, 4, 384}, Case{480, 4, 0, 0}, Case{30000, 255, 1, 30600000}})
    EXPECT_EQ(GetMeasureLen(c.division, {c.num, c.den}), c.len);
}

TEST_F(MIDIClockTest, StatesAcceptOnlyTheirRequests) {
  clock.SetDate(50);
  EXPECT_EQ(clock.GetDate(), 0) << "idle clock ignores SetDate";
  clock.Pause();
  clock.Restart();
  EXPECT_FALSE(clock.IsActive());
  clock.StartPaused();
  EXPECT_TRUE(clock.IsActive() && clock.IsPaused());
  clock.SetDate(50);
  EXPECT_EQ(clock.GetDate(), 50);
  clock.Restart();
  EXPECT_FALSE(clock.IsPaused());
  clock.Stop();
  EXPECT_FALSE(clock.IsActive());
  // Stop also puts the date back from 50 to 0.
  EXPECT_EQ(clock.GetDate(), 0);
}

TEST_F(MIDIClockTest, InterpolationNeedsAnAnchorAndNeverGoesBack) {
  Run();
  real->mNow += 300'000;
  EXPECT_EQ(clock.GetInterpDate(), 0) << "no anchor yet";
  // Date 0 is tied to the real time of this call, 300 ms, so 480 ticks later is 300 + 500 = 800
  // ms. Half of that interval then reads as date 240.
  timer.CallMeWhen(480);  // anchors date 0 at real 300 ms
  EXPECT_EQ(Rt()->mArmings.back(), 800'000);
  real->mNow += 250'000;
  EXPECT_EQ(clock.GetInterpDate(), 240);
  // The real clock stands at 550 ms, where interpolation alone gives 240; once the date has been
  // moved to 480, the reading must not fall below it.
  clock.Synchronize(480);  // an alarm ahead of the real clock
  EXPECT_EQ(clock.GetInterpDate(), 480);
}

TEST_F(MIDIClockTest, AlarmsChainOnTheScheduledTimeNotOnTheLateOne) {
  int calls = 0;
  timer.mData = &calls;
  timer.mProc = [](MIDITimer* t) { ++*static_cast<int*>(t->mData); };
  Run();
  timer.CallMeWhen(480);
  ASSERT_EQ(Rt()->mArmings.back(), 500'000);
  real->mNow += 507'000;  // the alarm runs 7 ms late
  Rt()->Fire();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(clock.GetDate(), 480);
  timer.CallMeWhen(960);
  // The next deadline is 500 + 500 ms, counted from the scheduled time; counted from the late
  // delivery it would be 1007 ms.
  EXPECT_EQ(Rt()->mArmings.back(), 1'000'000) << "lateness must not accumulate";
}

TEST_F(MIDIClockTest, ACancelledAlarmThatStillRunsDoesNothing) {
  int calls = 0;
  timer.mData = &calls;
  timer.mProc = [](MIDITimer* t) { ++*static_cast<int*>(t->mData); };
  Run();
  timer.CallMeWhen(480);
  timer.Cancel();
  // The alarm still reaches the callback, but StillArmed is now false, so neither the user's
  // procedure nor the date may be touched.
  Rt()->FireStale();
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(clock.GetDate(), 0);
}

TEST_F(MIDIClockTest, PauseDropsTheAnchorAndRestartCountsAfresh) {
  Run();
  ArmAndFire(480);  // date 480 at real 500 ms
  real->mNow += 100'000;
  clock.Pause();
  timer.Cancel();
  EXPECT_EQ(clock.GetInterpDate(), 480) << "paused: the date of the last alarm";
  real->mNow += 5'000'000;  // the paused interval does not count
  clock.Restart();
  timer.CallMeWhen(720);
  // 240 ticks remain from 480 to 720, which is 250 ms, and the real time counts from 0 again after
  // Restart.
  EXPECT_EQ(Rt()->mArmings.back(), 250'000);
}

TEST_F(MIDIClockTest, SetDateOnPausedClockIsAnchoredByTheNextArming) {
  clock.StartPaused();
  clock.SetDate(960);
  clock.Restart();
  real->mNow += 40'000;
  timer.CallMeWhen(1440);
  // Date 960 gets its real time, 40 ms, only at this arming; the 480 ticks up to 1440 add 500 ms.
  EXPECT_EQ(Rt()->mArmings.back(), 40'000 + 500'000);
  EXPECT_EQ(RaisedCode([&] { timer.CallMeWhen(100); }), kErrAssert) << "a date before the date reached";
}

TEST(XTimer, CallUserProcWithoutACallbackRaisesNilP) {
  FakeClock clock;
  FakeTimer timer(&clock);
  // Fire returns false without calling anything unless an alarm is pending, so the timer is armed
  // first.
  timer.CallMeWhen(0);
  EXPECT_EQ(RaisedCode([&] { timer.Fire(); }), kErrNilPointer);
}
