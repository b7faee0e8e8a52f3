// The background thread at rest and at work: no passes while nothing plays,
// one pass after each transport operation, passes all along while a song runs,
// and an end at quit also from its sleep.
#include "tests/app/ShellFixture.h"

using namespace shelltest;

namespace {

/// Serves events until the background thread has made no pass for 300 ms,
/// and gives the count then; -1 when it never rests (within about ten seconds).
int64_t QuietPassCount() {
  int64_t seen = BackgroundPassCount();
  auto quietSince = std::chrono::steady_clock::now();
  const bool quiet = ServeUntil([&] {
    const auto now = std::chrono::steady_clock::now();
    if (const int64_t n = BackgroundPassCount(); n != seen) {
      seen = n;
      quietSince = now;
    }
    return now - quietSince > std::chrono::milliseconds(300);
  });
  return quiet ? seen : -1;
}

}  // namespace

TEST_F(ShellTest, TheBackgroundThreadSleepsWhileNothingPlaysAndWakesForEachTransportOperation) {
  // Its first pass may come late on a loaded machine; the rest begins after it.
  ASSERT_TRUE(ServeUntil([] { return BackgroundPassCount() >= 1; })) << "the thread made no first pass";
  const int64_t atRest = QuietPassCount();
  ASSERT_GE(atRest, 1) << "without a song the thread never rests";
  for (int i = 0; i < 30; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  EXPECT_EQ(BackgroundPassCount(), atRest) << "a pass without work";

  const std::string song = WriteFile("long.mid", LongSong(60));
  struct Step {
    const char* what;
    std::function<void()> act;
    bool plays;  // afterwards
  };
  const Step steps[] = {
      {"open a song, which plays", [&] { OpenSong(song); }, true},
      {"pause", [] { Button(MainControl::kPause)->click(); }, false},
      {"continue", [] { Button(MainControl::kPause)->click(); }, true},
      {"stop", [] { Button(MainControl::kStop)->click(); }, false},
      {"move the position while stopped", [] { MIDIPlayer_SetTime(96); }, false},
      {"play", [] { Button(MainControl::kPlay)->click(); }, true},
      {"stop again", [] { Button(MainControl::kStop)->click(); }, false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    const int64_t before = BackgroundPassCount();
    step.act();
    ASSERT_TRUE(ServeUntil([&] { return BackgroundPassCount() > before; })) << "not woken";
    if (step.plays) {
      // A running song is followed pass after pass.
      const int64_t woken = BackgroundPassCount();
      EXPECT_TRUE(ServeUntil([&] { return BackgroundPassCount() > woken + 5; }));
    } else {
      EXPECT_GE(QuietPassCount(), before + 1) << "passes go on with nothing playing";
    }
  }
  // Asleep with nothing playing, the thread still ends when the window closes.
  StopShell();
  EXPECT_TRUE(gBkgThreadEnded);
}
