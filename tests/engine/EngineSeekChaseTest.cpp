#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "EngineFixture.h"
#include "SongFixtures.h"

using namespace songfix;

namespace {
using EngineSeekChase = EngineFixture;

Ev Cc(int32_t date, uint8_t ch, uint8_t id, uint8_t v) { return {date, {uint8_t(0xB0 | ch), id, v}}; }

// A conductor track with a tempo change at 960; channel 0 with banks, two
// programs, volume, pan, a bend and a pitch-bend range, note 60 held from 0 to
// 2000; channel 1 with expression, channel pressure, sustain, reverb, chorus
// and a controller that is not chased (74).
std::unique_ptr<IndSong> ChaseSong() {
  return MakeSong({{Tempo(0, 600000), Tempo(960, 300000)},
                   {Cc(0, 0, 0, 1), Cc(0, 0, 32, 2), {0, {0xC0, 5}}, Cc(0, 0, 7, 100), Cc(0, 0, 10, 20),
                    Cc(0, 0, 101, 0), Cc(0, 0, 100, 0), Cc(0, 0, 6, 12), Note(0, 0, 60, 100),
                    {100, {0xE0, 0x00, 0x50}}, Cc(500, 0, 7, 90), Cc(900, 0, 0, 3), {1000, {0xC0, 7}},
                    Cc(1200, 0, 0, 4), Note(1600, 0, 62, 100), Off(2000, 0, 60), Off(2000, 0, 62)},
                   {Cc(200, 1, 11, 70), {250, {0xD1, 40}}, {260, {0xD1, 90}}, Cc(300, 1, 64, 127), Cc(300, 1, 91, 64), Cc(400, 1, 74, 16),
                    Cc(1300, 1, 93, 16), Cc(1700, 1, 7, 127)}});
}

std::vector<Msg> After(const std::vector<Msg>& all, size_t n) { return {all.begin() + long(n), all.end()}; }
}  // namespace

TEST_F(EngineSeekChase, SeekForwardSendsTheStateInForceInTheOrderTheSongSetIt) {
  auto song = ChaseSong();
  MIDIPlayer_SetSong(song.get());
  MIDIPlayer_StartPlay();
  Timer()->Fire();  // date 0
  dev->Clear();
  ASSERT_TRUE(MIDIPlayer_SetTime(1500));
  const std::vector<Msg> sent = dev->Messages();
  const std::vector<Msg> pause = PauseSequence({{0, {60}}});
  ASSERT_GE(sent.size(), pause.size());
  EXPECT_EQ(std::vector<Msg>(sent.begin(), sent.begin() + long(pause.size())), pause);
  const std::vector<Msg> chase{
      {0xB0, 10, 20},                                   // pan, at 0
      {0xB0, 101, 0}, {0xB0, 100, 0},                   // the parameter selection, at 0
      {0xB0, 101, 0}, {0xB0, 100, 0}, {0xB0, 6, 12},    // bend range 12, at 0
      {0xE0, 0x00, 0x50},                               // bend, at 100
      {0xB1, 11, 70}, {0xD1, 90},                       // channel 1, at 200, the last pressure at 260
      {0xB1, 64, 127}, {0xB1, 91, 64},                  // and at 300
      {0xB0, 7, 90},                                    // volume, at 500
      {0xB0, 0, 3}, {0xB0, 32, 2}, {0xC0, 7},           // the program with its bank, at 1000
      {0xB0, 0, 4},                                     // a bank for a program still to come
      {0xB1, 93, 16}};                                  // chorus, at 1300
  EXPECT_EQ(After(sent, pause.size()), chase);
  EXPECT_EQ(MIDIPlayer_GetTempo(), 300000) << "the tempo set at 960";
  EXPECT_EQ(Timer()->mArmings.back(), real->GetCurTimeUS() + 62'500) << "100 ticks at 300 ms per quarter";
  dev->Clear();
  RunAlarms();
  const std::vector<Msg> rest = dev->Messages();
  EXPECT_EQ(rest.front(), (Msg{0x90, 62, 100}));
  EXPECT_EQ(std::count(rest.begin(), rest.end(), Msg{0x90, 60, 100}), 0) << "the held note is not struck again";
  MIDIPlayer_SetSong(nullptr);
}

TEST_F(EngineSeekChase, ASeekWhilePausedChasesAtContinueAndNotBefore) {
  auto song = ChaseSong();
  MIDIPlayer_SetSong(song.get());
  MIDIPlayer_StartPlay();
  Timer()->Fire();  // date 0
  MIDIPlayer_Pause();
  dev->Clear();
  ASSERT_TRUE(MIDIPlayer_SetTime(200));
  ASSERT_TRUE(MIDIPlayer_SetTime(1500));  // a second step before Continue: the last one counts
  EXPECT_TRUE(MIDIPlayer_Paused());
  EXPECT_EQ(dev->Messages(), (std::vector<Msg>{})) << "nothing sounds while paused";
  MIDIPlayer_PauseButton();  // Continue
  const std::vector<Msg> chase{
      {0xB0, 10, 20}, {0xB0, 101, 0}, {0xB0, 100, 0}, {0xB0, 101, 0}, {0xB0, 100, 0}, {0xB0, 6, 12},
      {0xE0, 0x00, 0x50}, {0xB1, 11, 70}, {0xD1, 90}, {0xB1, 64, 127}, {0xB1, 91, 64}, {0xB0, 7, 90},
      {0xB0, 0, 3}, {0xB0, 32, 2}, {0xC0, 7}, {0xB0, 0, 4}, {0xB1, 93, 16}};
  EXPECT_EQ(dev->Messages(), chase) << "the state at 1500, as a seek while playing sends it";
  EXPECT_EQ(MIDIPlayer_GetTempo(), 300000) << "the tempo set at 960";
  EXPECT_EQ(Timer()->mArmings.back(), real->GetCurTimeUS() + 62'500) << "100 ticks at 300 ms per quarter";
  MIDIPlayer_SetSong(nullptr);
}

TEST_F(EngineSeekChase, SeekBackRestoresTheEarlierTempoAndProgram) {
  auto song = ChaseSong();
  MIDIPlayer_SetSong(song.get());
  MIDIPlayer_StartPlay();
  EXPECT_EQ(RunAlarms(11), 11);  // dates 0 to 1300
  ASSERT_EQ(MIDIPlayer_GetTempo(), 300000);
  dev->Clear();
  ASSERT_TRUE(MIDIPlayer_SetTime(50));
  const std::vector<Msg> sent = dev->Messages();
  EXPECT_EQ(MIDIPlayer_GetTempo(), 600000);
  const std::vector<Msg> program{{0xB0, 0, 1}, {0xB0, 32, 2}, {0xC0, 5}};
  EXPECT_NE(std::search(sent.begin(), sent.end(), program.begin(), program.end()), sent.end())
      << "program 5 from bank 1/2, as at date 0";
  EXPECT_EQ(std::count(sent.begin(), sent.end(), Msg{0xB0, 7, 100}), 1) << "the volume of date 0";
  std::vector<Msg> channel1;
  std::copy_if(sent.begin(), sent.end(), std::back_inserter(channel1), [](const Msg& m) { return m[0] == 0xB1; });
  EXPECT_EQ(channel1, (std::vector<Msg>{{0xB1, 64, 0}})) << "the pause lifts the pedal; before 50 it was up";
  MIDIPlayer_SetSong(nullptr);
}

TEST_F(EngineSeekChase, RegisteredParametersComeBackAndTheLastSelectionStands) {
  // Bend range 24 on channel 2, then a non-registered parameter selected and
  // written (device-specific: not chased), then the range read by a later note.
  auto song = MakeSong({{Cc(0, 2, 101, 0), Cc(0, 2, 100, 0), Cc(0, 2, 6, 24), Cc(0, 2, 38, 0),
                         Cc(10, 2, 99, 1), Cc(10, 2, 98, 8), Cc(10, 2, 6, 50), Note(480, 2, 60, 90)}});
  MIDIPlayer_SetSong(song.get());
  MIDIPlayer_StartPlay();
  dev->Clear();
  ASSERT_TRUE(MIDIPlayer_SetTime(100));
  const std::vector<Msg> pause = PauseSequence();
  const std::vector<Msg> chase{{0xB2, 101, 0}, {0xB2, 100, 0}, {0xB2, 6, 24}, {0xB2, 38, 0},  // at 0
                               {0xB2, 99, 1}, {0xB2, 98, 8}};                                  // at 10
  EXPECT_EQ(After(dev->Messages(), pause.size()), chase);
  MIDIPlayer_SetSong(nullptr);
}

TEST_F(EngineSeekChase, ASeekLateInALongSongSendsWhatWasSetAtItsStart) {
  // Enough notes for the engine's index to hold snapshots: the state set at
  // the start reaches the seek through them.
  std::vector<Ev> notes{Cc(0, 0, 7, 90), {0, {0xC0, 12}}};
  for (int32_t date = 1; date <= 200'000; ++date) notes.push_back(Note(date, 0, 60, date % 2 ? 90 : 0));
  notes.push_back({150'000, {0xE0, 0x10, 0x50}});
  std::stable_sort(notes.begin(), notes.end(), [](const Ev& a, const Ev& b) { return a.date < b.date; });
  auto song = MakeSong({{Tempo(0, 600000), Tempo(100'000, 450000)}, notes});
  MIDIPlayer_SetSong(song.get());
  MIDIPlayer_StartPlay();
  dev->Clear();
  ASSERT_TRUE(MIDIPlayer_SetTime(190'000));
  const std::vector<Msg> chase{{0xB0, 7, 90}, {0xC0, 12}, {0xE0, 0x10, 0x50}};
  EXPECT_EQ(After(dev->Messages(), PauseSequence().size()), chase);
  EXPECT_EQ(MIDIPlayer_GetTempo(), 450000);
  MIDIPlayer_SetSong(nullptr);
}
