// The karaoke screen turns to the next paragraph a lead time before its first
// syllable: a beat at the tempo in force there, in real time (the Tempo
// control stretches it), at most 2 s, or after a break of 8 s its count-in;
// never in the first half of the gap after the last syllable sung before it. Measured on a hand-driven clock, a
// millisecond at a time with a background pass after each, against the song's
// exact times; a seek into a lead window shows the page playing would show.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "song/TempoMap.h"
#include "tests/karaoke/KarEngineFixture.h"

namespace {

constexpr int kDivision = 960;
constexpr int64_t kStepUs = 1000;

// "\one two/three" then, gapTicks after "three", "\four five" at tempo
// (us per quarter note): the syllables a quarter note apart from tick 960.
smf::Bytes TwoParagraphs(int32_t tempo, int32_t gapTicks) {
  smf::Track words;
  words.Text(0, 0x01, "@KMIDI KARAOKE FILE").Text(0, 0x01, "@TTurn");
  words.Text(kDivision, 0x01, "\\one ").Text(kDivision, 0x01, "two/").Text(kDivision, 0x01, "three");
  words.Text(gapTicks, 0x01, "\\four ").Text(kDivision, 0x01, "five");
  return smf::File(1, kDivision)
      .Add(smf::Track().Tempo(0, tempo).End())
      .Add(smf::Track().NoteOn(0, 0, 60, 100).NoteOff(kDivision * 4, 0, 60).End())
      .Add(words.End())
      .ToBytes();
}
constexpr int32_t kThreeTick = 3 * kDivision;

class PageTurnFixture : public KarEngineFixture {
 protected:
  /// Plays the song a step at a time, each followed by a pass, until the
  /// screen shows the paragraph of "four": the real time (us from the start)
  /// of that pass, or -1 when the song ended first.
  int64_t PlayUntilTurned() {
    display.Take(true);
    while (MIDIPlayer_Active()) {
      real->mNow += kStepUs;
      FakeTimer* timer = real->mLastTimer;
      while (timer->mPending && real->GetCurTimeUS() >= timer->mArmings.back()) timer->Fire();
      MIDIPlayer_Task();
      for (const std::string& call : display.Take())
        if (call.rfind("set \r\nfour", 0) == 0) return real->GetCurTimeUS();
    }
    return -1;
  }
};

struct LeadCase {
  const char* what;
  int32_t tempo;     // us per quarter note
  int16_t percent;   // the Tempo control
  int32_t gapTicks;  // from "three" to "four"
  int64_t leadUs;    // real time from the turn to "four"
};

const LeadCase kLeads[] = {
    {"120 bpm at 100 %: a beat", 500000, 100, 4 * kDivision, 500'000},
    {"120 bpm at 50 %: the beat lasts twice as long", 500000, 50, 4 * kDivision, 1'000'000},
    {"120 bpm at 200 %", 500000, 200, 4 * kDivision, 250'000},
    {"40 bpm: a beat of 1.5 s", 1500000, 100, 4 * kDivision, 1'500'000},
    {"20 bpm: a break of 12 s, its count-in of two beats (the half gap leaves no room for a third)", 3000000, 100,
     4 * kDivision, 6'000'000},
    {"20 bpm, a break under 8 s: at most 2 s", 3000000, 100, 2 * kDivision, 2'000'000},
    {"40 bpm at 50 %: at most 2 s of real time", 1500000, 50, 4 * kDivision, 2'000'000},
    {"a break of 8 s: from its count-in, three beats", 500000, 100, 16 * kDivision, 1'500'000},
    {"a break of 8 s at 50 %: the count-in is in song time", 500000, 50, 16 * kDivision, 3'000'000},
    {"a break just under 8 s: a beat", 500000, 100, 16 * kDivision - 1, 500'000},
    {"a short gap: half of it", 500000, 100, kDivision / 2, 125'000},
    {"a short gap at 50 %: half of it, stretched", 500000, 50, kDivision / 2, 250'000},
};

}  // namespace

TEST_F(PageTurnFixture, TheNextPageComesALeadBeforeItsFirstSyllable) {
  for (const LeadCase& c : kLeads) {
    SCOPED_TRACE(c.what);
    MIDIPlayer_SetSong(nullptr);
    IndSong* song = Open(TwoParagraphs(c.tempo, c.gapTicks));
    MIDIPlayer_SetTempoScale(c.percent);
    const TempoMap times(*song);
    const int32_t fourTick = kThreeTick + c.gapTicks;
    // Real time runs at percent % of the song's: the exact times of the song's ticks.
    const int64_t fourUs = times.NsAt(fourTick) / 1000 * 100 / c.percent;
    const int64_t threeUs = times.NsAt(kThreeTick) / 1000 * 100 / c.percent;
    const int64_t tickUs = (times.NsAt(fourTick) - times.NsAt(fourTick - 1)) / 1000 * 100 / c.percent;
    MIDIPlayer_StartPlay();
    const int64_t turnedUs = PlayUntilTurned();
    ASSERT_GE(turnedUs, 0) << "the page never turned";
    // The position moves by whole ticks and the passes by steps.
    EXPECT_LE(fourUs - turnedUs, c.leadUs) << "turned early";
    EXPECT_GE(fourUs - turnedUs, c.leadUs - tickUs - kStepUs) << "turned late";
    EXPECT_GT(turnedUs, threeUs) << "before the last syllable of the page was sung";
    // Nothing of the new page is lit until "four" is sung; then it is lit in place.
    display.Take(true);
    while (MIDIPlayer_GetTime() < fourTick && MIDIPlayer_Active()) {
      real->mNow += kStepUs;
      FakeTimer* timer = real->mLastTimer;
      while (timer->mPending && real->GetCurTimeUS() >= timer->mArmings.back()) timer->Fire();
      MIDIPlayer_Task();
    }
    const std::vector<std::string> calls = display.Take();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front().rfind("hilite ", 0), 0u) << "the turned page was drawn again: " << calls.front();
    for (const std::string& call : calls) EXPECT_NE(call.rfind("set ", 0), 0u) << call;
    MIDIPlayer_StopPlay();
  }
}

TEST_F(PageTurnFixture, ASeekShowsThePagePlayingOnWouldShow) {
  // 120 bpm, four beats from "three" to "four": the lead window is the last
  // beat before "four" (ticks 5760 to 6719).
  Open(TwoParagraphs(500000, 4 * kDivision));
  const int32_t fourTick = kThreeTick + 4 * kDivision;
  const std::string firstPage = "set \r\none two\r\nthree\r\n\r\n(four five)";
  const std::string secondPage = "set \r\nfour five\r\n";
  struct Seek {
    int32_t tick;
    bool paused;
    std::vector<std::string> calls;
  };
  const Seek seeks[] = {
      {fourTick - kDivision - 1, false, {firstPage, "hilite 2 5", "hilite 6 9", "hilite 11 16"}},
      {fourTick - kDivision, false, {secondPage}},
      {fourTick - 1, true, {secondPage}},
      {fourTick, false, {secondPage, "hilite 2 6"}},
  };
  for (const Seek& s : seeks) {
    SCOPED_TRACE(s.tick);
    MIDIPlayer_StartPlay();
    MIDIPlayer_Task();
    if (s.paused) MIDIPlayer_Pause();
    display.Take();
    MIDIPlayer_SetTime(s.tick);
    MIDIPlayer_Task();
    std::vector<std::string> calls = display.Take();
    EXPECT_EQ(calls, s.calls);
    EXPECT_EQ(MIDIPlayer_Paused(), s.paused);
    // Passes at the same place draw nothing more.
    MIDIPlayer_Task();
    EXPECT_EQ(display.Take(), std::vector<std::string>{});
    MIDIPlayer_StopPlay();
  }
}
