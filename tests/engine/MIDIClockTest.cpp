#include <gtest/gtest.h>

#include "FakeClock.h"
#include "engine/MIDIClock.h"
#include "engine/MIDITimer.h"
#include "platform/VyrError.h"
#include "support/RaisedCode.h"

namespace {

struct MIDIClockTest : ::testing::Test {
  FakeClock* real = new FakeClock;
  MIDIClock clock{real};
  void SetUp() override {
    clock.SetTempo(500000);
    clock.SetDivision(480);
  }
};
}  // namespace

TEST_F(MIDIClockTest, ConversionsAtTempo500000Division480) {
  struct Case {
    int32_t ticks, ms;
  };
  for (Case c : {Case{480, 500}, Case{0, 0}, Case{960, 1000}, Case{1, 1}})
    EXPECT_EQ(clock.MidiTimeToMilliSec(c.ticks), c.ms) << c.ticks;
  for (Case c : {Case{481, 500}, Case{0, 0}, Case{1, 1}, Case{961, 1000}})
    EXPECT_EQ(clock.MilliSecToMidiTime(c.ms), c.ticks) << c.ms;
  EXPECT_EQ(RaisedCode([&] { clock.MidiTimeToMilliSec(-1); }), kErrAssert);
  EXPECT_EQ(RaisedCode([&] { clock.MilliSecToMidiTime(-1); }), kErrAssert);
}

TEST_F(MIDIClockTest, TempoIsAppliedInWholeMilliseconds) {
  clock.SetTempo(500999);
  const int32_t a = clock.MidiTimeToMilliSec(12345), b = clock.MilliSecToMidiTime(777);
  clock.SetTempo(500000);
  EXPECT_EQ(clock.MidiTimeToMilliSec(12345), a);
  EXPECT_EQ(clock.MilliSecToMidiTime(777), b);
}

TEST_F(MIDIClockTest, LongDeltasUseWideIntermediates) {
  // 4,000,000 ticks x 500 ms overflows 32 bits in the product only.
  EXPECT_EQ(clock.MidiTimeToMilliSec(4000000), 4166666);
  EXPECT_EQ(clock.MilliSecToMidiTime(4000000), 3840001);
}

TEST_F(MIDIClockTest, TimeCodeDivisionPlaysAtItsRealRateWhateverTheTempo) {
  struct Case {
    int32_t division, ticks, ms;
  };
  // 0xE250: 30 fps x 80 ticks; 0xE728: 25 x 40; 0xE850: 24 x 80; 0xE328: 29.97 x 40.
  for (Case c : {Case{int16_t(0xE250), 2400, 1000}, Case{int16_t(0xE728), 1000, 1000},
                 Case{int16_t(0xE850), 960, 500}, Case{int16_t(0xE328), 1199, 1000}}) {
    clock.SetDivision(c.division);
    for (int32_t tempo : {500000, 1000, 8000000}) {
      clock.SetTempo(tempo);
      EXPECT_EQ(clock.MidiTimeToMilliSec(c.ticks), c.ms) << c.division << " " << tempo;
    }
  }
  clock.SetDivision(int16_t(0xE250));
  EXPECT_EQ(clock.MilliSecToMidiTime(1000), 2401);
}

TEST_F(MIDIClockTest, UnusableDivisionRaisesInsteadOfDividingByZero) {
  for (int32_t division : {0, int32_t(int16_t(0xE200))}) {
    EXPECT_FALSE(MIDIClock::IsUsableDivision(division));
    clock.SetDivision(division);
    EXPECT_EQ(RaisedCode([&] { clock.MidiTimeToMilliSec(10); }), kErrAssert);
    EXPECT_EQ(RaisedCode([&] { clock.MilliSecToMidiTime(10); }), kErrAssert);
  }
  EXPECT_TRUE(MIDIClock::IsUsableDivision(1));
  EXPECT_TRUE(MIDIClock::IsUsableDivision(-1));  // 1 fps x 255 ticks: odd but timeable
}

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
  EXPECT_EQ(clock.GetDate(), 0);
}

TEST_F(MIDIClockTest, InterpolationNeedsAnAnchorAndNeverGoesBack) {
  MIDITimer timer(&clock);
  clock.StartPaused();
  clock.Restart();
  real->mNow += 300;
  EXPECT_EQ(clock.GetInterpDate(), 0) << "no anchor yet";
  timer.CallMeWhen(480);  // anchors date 0 at real 300
  EXPECT_EQ(real->mLastTimer->mArmings.back(), 800);
  real->mNow += 250;
  EXPECT_EQ(clock.GetInterpDate(), clock.MilliSecToMidiTime(250));
  clock.Synchronize(480, 2000);  // anchor ahead of the real clock
  EXPECT_EQ(clock.GetInterpDate(), 480);
}

TEST_F(MIDIClockTest, AlarmsChainOnTheScheduledTimeNotOnTheLateOne) {
  MIDITimer timer(&clock);
  int calls = 0;
  timer.mData = &calls;
  timer.mProc = [](MIDITimer* t) { ++*static_cast<int*>(t->mData); };
  clock.StartPaused();
  clock.Restart();
  timer.CallMeWhen(480);
  FakeTimer* rt = real->mLastTimer;
  ASSERT_EQ(rt->mArmings.back(), 500);
  real->mNow += 507;  // the alarm runs 7 ms late
  rt->Fire();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(clock.GetDate(), 480);
  timer.CallMeWhen(960);
  EXPECT_EQ(rt->mArmings.back(), 1000) << "lateness must not accumulate";
}

TEST_F(MIDIClockTest, ACancelledAlarmThatStillRunsDoesNothing) {
  MIDITimer timer(&clock);
  int calls = 0;
  timer.mData = &calls;
  timer.mProc = [](MIDITimer* t) { ++*static_cast<int*>(t->mData); };
  clock.StartPaused();
  clock.Restart();
  timer.CallMeWhen(480);
  timer.Cancel();
  real->mLastTimer->FireStale();
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(clock.GetDate(), 0);
}

TEST_F(MIDIClockTest, PauseDropsTheAnchorAndRestartCountsAfresh) {
  MIDITimer timer(&clock);
  timer.mProc = [](MIDITimer*) {};
  clock.StartPaused();
  clock.Restart();
  timer.CallMeWhen(480);
  real->mNow += 500;
  real->mLastTimer->Fire();  // date 480 at real 500
  real->mNow += 100;
  clock.Pause();
  timer.Cancel();
  EXPECT_EQ(clock.GetInterpDate(), 480) << "paused: the date of the last alarm";
  real->mNow += 5000;  // the paused interval does not count
  clock.Restart();
  timer.CallMeWhen(720);
  EXPECT_EQ(real->mLastTimer->mArmings.back(), clock.MidiTimeToMilliSec(240));
}

TEST_F(MIDIClockTest, SetDateOnPausedClockIsAnchoredByTheNextArming) {
  MIDITimer timer(&clock);
  clock.StartPaused();
  clock.SetDate(960);
  clock.Restart();
  real->mNow += 40;
  timer.CallMeWhen(1440);
  EXPECT_EQ(real->mLastTimer->mArmings.back(), 40 + 500);
  EXPECT_EQ(RaisedCode([&] { timer.CallMeWhen(100); }), kErrAssert) << "a date before the anchor";
}

TEST(XTimer, CallUserProcWithoutACallbackRaisesNilP) {
  FakeClock clock;
  FakeTimer timer(&clock);
  timer.CallMeWhen(0);
  EXPECT_EQ(RaisedCode([&] { timer.Fire(); }), kErrNilPointer);
}
