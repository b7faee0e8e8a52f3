// The singer's controls on the engine, on the hand-driven clock: key, tempo
// scale, channel mute and solo, with the exact bytes the device receives.
#include <gtest/gtest.h>

#include <string>

#include "EngineFixture.h"
#include "SongFixtures.h"

using namespace songfix;

namespace {
using Log = std::vector<int32_t>;

// Keeps the bound song alive for the tests and steps the engine one alarm at a time, so that a
// control can be moved between two dates of the song.
struct EngineControls : EngineFixture {
  // The engine is given only a raw pointer, so this member must hold the song for as long as it is
  // bound.
  std::unique_ptr<IndSong> song;

  /// Binds and starts events; the alarm of date 0 has not fired yet.
  void Play(const std::vector<std::vector<Ev>>& tracks) {
    auto next = MakeSong(tracks);
    MIDIPlayer_SetSong(next.get());  // unbinds the previous song before it goes
    song = std::move(next);
    MIDIPlayer_StartPlay();
    // Starting sends the reset messages and broadcasts. Dropping both here lets a test compare
    // against only what its own steps cause.
    dev->Clear();
    log.Take();
  }
  /// Moves the real clock to us after the last start or restart.
  void At(int64_t us) { real->mNow = real->mStart + us; }
  /// Moves the real clock to the armed alarm's time and fires it.
  bool FireOnTime() {
    if (!Timer()->mPending) return false;
    // The newest arming is in microseconds since the start or restart, the same scale At takes.
    // Moving the clock first means the alarm runs neither early nor late, so the next arming comes
    // out exact.
    At(Timer()->mArmings.back());
    return Timer()->Fire();
  }
  // The song member outlives TearDown, so it is unbound here while it still exists, before the
  // base class cleans the engine up.
  void TearDown() override {
    MIDIPlayer_SetSong(nullptr);
    EngineFixture::TearDown();
  }
};

Ev Touch(int32_t date, uint8_t chan, uint8_t key, uint8_t pressure) {
  return {date, {uint8_t(0xA0 | chan), key, pressure}};
}
Ev Ctl(int32_t date, uint8_t chan, uint8_t id, uint8_t value) {
  return {date, {uint8_t(0xB0 | chan), id, value}};
}
Ev Prog(int32_t date, uint8_t chan, uint8_t prog) { return {date, {uint8_t(0xC0 | chan), prog}}; }
}  // namespace

// ---- key ---------------------------------------------------------------------------------

TEST_F(EngineControls, KeyMovesNotesAndAftertouchOnEveryChannelButTheDrums) {
  struct Case {
    int16_t key;
    uint8_t chan;
    uint8_t expectedNote;
  };
  // Channel index 9 holds the drums and stays at 60 whatever the key, while its neighbours 8 and
  // 10 move: 60 - 12 = 48 and 60 + 1 = 61.
  for (const Case& c : {Case{3, 0, 63}, Case{-5, 0, 55}, Case{12, 15, 72}, Case{-12, 8, 48}, Case{7, 9, 60},
                        Case{-12, 9, 60}, Case{1, 10, 61}}) {
    SCOPED_TRACE("key " + std::to_string(c.key) + " channel " + std::to_string(c.chan));
    // The controller value is also 60, so a key wrongly applied to controller data would show up
    // as a changed byte.
    Play({{Note(0, c.chan, 60, 100), Touch(0, c.chan, 60, 30), Ctl(0, c.chan, 1, 60), Prog(0, c.chan, 5),
           Off(10, c.chan, 60)}});
    // Date 0 has not fired yet, so nothing sounds and the change sends no releases of its own.
    // Binding a song resets the key, which keeps the cases independent.
    MIDIPlayer_SetKey(c.key);
    EXPECT_EQ(MIDIPlayer_GetKey(), c.key);
    RunAlarms();
    const uint8_t n = c.expectedNote;
    EXPECT_EQ(dev->Messages(), (std::vector<Msg>{{uint8_t(0x90 | c.chan), n, 100},
                                                 {uint8_t(0xA0 | c.chan), n, 30},
                                                 {uint8_t(0xB0 | c.chan), 1, 60},
                                                 {uint8_t(0xC0 | c.chan), 5},
                                                 {uint8_t(0x80 | c.chan), n, 0}}));
    EXPECT_EQ(dev->SoundingNotes(), 0);
  }
}

TEST_F(EngineControls, NotesMovedOutOfRangeAreDroppedWithTheirOffs) {
  struct Case {
    int16_t key;
    uint8_t dropped, kept, keptAs;
  };
  // Each pair straddles an end of the 0 to 127 range. At key 5, 123 would become 128 and is
  // dropped, while 122 becomes 127; at key -5, 4 would become -1 and is dropped, while 5 becomes
  // 0.
  for (const Case& c : {Case{5, 123, 122, 127}, Case{-5, 4, 5, 0}, Case{12, 116, 115, 127}, Case{-12, 11, 12, 0}}) {
    SCOPED_TRACE("key " + std::to_string(c.key));
    // The dropped note's aftertouch and note-off must vanish with it. The kept note ends with a
    // note-on of velocity 0, which is moved like any other note-on and keeps its form.
    Play({{Note(0, 2, c.dropped, 90), Note(0, 2, c.kept, 80), Touch(5, 2, c.dropped, 9), Off(10, 2, c.dropped),
           Note(20, 2, c.kept, 0)}});
    MIDIPlayer_SetKey(c.key);
    RunAlarms();
    EXPECT_EQ(dev->Messages(), (std::vector<Msg>{{0x92, c.keptAs, 80}, {0x92, c.keptAs, 0}}));
  }
}

TEST_F(EngineControls, AKeyChangeReleasesTheNotesAsTheyWereSent) {
  Play({{Note(0, 0, 60, 100), Note(0, 9, 36, 110), Note(0, 3, 50, 70), Note(480, 0, 64, 90), Off(480, 0, 60),
         Off(480, 9, 36), Off(960, 3, 50), Off(960, 0, 64)}});
  MIDIPlayer_SetKey(-1);
  ASSERT_TRUE(FireOnTime());  // date 0 at key -1
  dev->Clear();
  log.Take();
  // The releases must name the notes the device heard: at key -1, 60 went out as 59 and 50 as 49.
  // Releasing them at the new key would leave both hanging.
  MIDIPlayer_SetKey(2);
  // The drum keeps sounding: its notes are never moved.
  EXPECT_EQ(dev->Messages(), (std::vector<Msg>{{0x90, 59, 0}, {0x93, 49, 0}}));
  EXPECT_EQ(log.Take(), (Log{msg_KeyChanged}));
  dev->Clear();
  ASSERT_TRUE(FireOnTime());  // date 480 at key +2
  // The new note is moved by the new key, 64 + 2 = 66. The song's own note-off for 60 now goes out
  // as 62, which is not sounding; the real release was sent at the key change.
  EXPECT_EQ(dev->Messages(), (std::vector<Msg>{{0x90, 66, 90}, {0x80, 62, 0}, {0x89, 36, 0}}));
  dev->Clear();
  MIDIPlayer_SetKey(2);
  EXPECT_TRUE(dev->Messages().empty()) << "the same key again changes nothing";
  EXPECT_TRUE(log.Take().empty());
  // 40 is out of range and is clamped to kKeyMax. That still differs from 2, so note 66 is
  // released as it was sent.
  MIDIPlayer_SetKey(40);
  EXPECT_EQ(MIDIPlayer_GetKey(), kKeyMax);
  EXPECT_EQ(dev->Messages(), (std::vector<Msg>{{0x90, 66, 0}}));
  RunAlarms();
  MIDIPlayer_StopPlay();
  EXPECT_EQ(dev->SoundingNotes(), 0) << "no note left sounding";
  MIDIPlayer_SetKey(-99);
  EXPECT_EQ(MIDIPlayer_GetKey(), kKeyMin);
}

// ---- mute and solo -------------------------------------------------------------------

TEST_F(EngineControls, AMutedChannelIsReleasedAndGetsNoNoteOnButEverythingElse) {
  // The muted channel carries a note-on, controller, program change, aftertouch and note-off at
  // date 480, so a single alarm shows what a mute holds back.
  Play({{Note(0, 1, 60, 100), Note(0, 0, 48, 100), Note(480, 1, 62, 90), Ctl(480, 1, 7, 100), Prog(480, 1, 20),
         Touch(480, 1, 62, 40), Off(480, 1, 60), Note(960, 1, 64, 80), Off(960, 1, 62), Off(1440, 1, 64),
         Off(1440, 0, 48)}});
  ASSERT_TRUE(FireOnTime());
  dev->Clear();
  MIDIPlayer_SetChannelMute(1, true);
  // The sounding note is released first, then controller 120, All Sound Off, cuts whatever still
  // rings.
  EXPECT_EQ(dev->Messages(), (std::vector<Msg>{{0x91, 60, 0}, {0xB1, 120, 0}}));
  EXPECT_EQ(log.Take(), (Log{msg_ChannelsChanged}));
  EXPECT_EQ(MIDIPlayer_GetMutedChannels(), 1u << 1);
  dev->Clear();
  ASSERT_TRUE(FireOnTime());  // date 480: no note-on 62 on the muted channel
  EXPECT_EQ(dev->Messages(), (std::vector<Msg>{{0xB1, 7, 100}, {0xC1, 20}, {0xA1, 62, 40}, {0x81, 60, 0}}));
  dev->Clear();
  MIDIPlayer_SetChannelMute(1, false);  // mid-note: the silenced note stays silent
  EXPECT_TRUE(dev->Messages().empty());
  ASSERT_TRUE(FireOnTime());  // date 960: heard again from the next note on
  // The note-off for 62 goes out although its note-on was held back: a mute filters note-ons only.
  EXPECT_EQ(dev->Messages(), (std::vector<Msg>{{0x91, 64, 80}, {0x81, 62, 0}}));
  RunAlarms();
  EXPECT_EQ(dev->SoundingNotes(), 0);
}

TEST_F(EngineControls, MutingSilencesNotesHeldByThePedal) {
  Play({{Ctl(0, 2, 64, 127), Note(0, 2, 60, 90), Off(10, 2, 60), Note(480, 2, 62, 90), Off(490, 2, 62)}});
  ASSERT_TRUE(FireOnTime());
  // This is the alarm of date 10, whose note-off leaves no held key, yet the pedal from date 0
  // keeps the note ringing.
  ASSERT_TRUE(FireOnTime());  // released, still ringing under the pedal
  dev->Clear();
  MIDIPlayer_SetChannelMute(2, true);
  // No key is down, so there is no note to release and All Sound Off alone has to end the sound.
  EXPECT_EQ(dev->Messages(), (std::vector<Msg>{{0xB2, 120, 0}}));
  dev->Clear();
  MIDIPlayer_SetChannelMute(3, true);  // nothing sounds there: nothing to send
  EXPECT_TRUE(dev->Messages().empty());
}

TEST_F(EngineControls, MuteAndSoloDecideWhichChannelsAreHeard) {
  struct Case {
    std::string name;
    uint16_t muted, soloed;
    std::vector<int> heard;
  };
  // A channel is heard when it is not muted and either nothing is soloed or it is soloed itself.
  // With 2 and 3 soloed and 3 muted, only 2 remains; muting the only soloed channel leaves
  // silence.
  const std::vector<Case> cases{
      {"nothing", 0, 0, {0, 1, 2, 3}},
      {"one muted", 0b0010, 0, {0, 2, 3}},
      {"one soloed", 0, 0b0100, {2}},
      {"two soloed", 0, 0b1100, {2, 3}},
      {"soloed and muted", 0b1000, 0b1100, {2}},
      {"the only soloed channel muted", 0b0001, 0b0001, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Play({{Note(0, 0, 60, 1), Note(0, 1, 61, 2), Note(0, 2, 62, 3), Note(0, 3, 63, 4)}});
    // All sixteen channels are set before date 0 fires, so no note needs releasing and the device
    // sees only the notes that pass the filter.
    for (int16_t ch = 0; ch < 16; ++ch) {
      MIDIPlayer_SetChannelMute(ch, c.muted >> ch & 1);
      MIDIPlayer_SetChannelSolo(ch, c.soloed >> ch & 1);
    }
    EXPECT_EQ(MIDIPlayer_GetMutedChannels(), c.muted);
    EXPECT_EQ(MIDIPlayer_GetSoloChannels(), c.soloed);
    RunAlarms();
    std::vector<Msg> expected;
    // Every channel strikes its own note and velocity, for example channel 2 plays 62 at 3, so a
    // message sent on the wrong channel cannot pass unnoticed.
    for (int ch : c.heard) expected.push_back({uint8_t(0x90 | ch), uint8_t(60 + ch), uint8_t(1 + ch)});
    EXPECT_EQ(dev->Messages(), expected);
    EXPECT_EQ(MIDIPlayer_TakeChannelActivity(), 0b1111) << "struck counts, heard or not";
    MIDIPlayer_StopPlay();
  }
}

TEST_F(EngineControls, SoloingSilencesTheOtherChannelsAtOnce) {
  Play({{Note(0, 0, 60, 100), Note(0, 5, 70, 100), Off(480, 0, 60), Off(480, 5, 70)}});
  ASSERT_TRUE(FireOnTime());
  dev->Clear();
  MIDIPlayer_SetChannelSolo(5, true);
  EXPECT_EQ(dev->Messages(), (std::vector<Msg>{{0x90, 60, 0}, {0xB0, 120, 0}}))
      << "released, then silenced; channel 5 plays on, the others had nothing to silence";
  dev->Clear();
  MIDIPlayer_SetChannelSolo(0, true);  // heard again, nothing to release
  EXPECT_TRUE(dev->Messages().empty());
  EXPECT_EQ(log.Take(), (Log{msg_ChannelsChanged, msg_ChannelsChanged}));
  // Repeating a solo that is already set, or naming a channel outside 0 to 15, changes nothing and
  // so broadcasts nothing.
  MIDIPlayer_SetChannelSolo(0, true);
  MIDIPlayer_SetChannelMute(16, true);  // no such channel
  EXPECT_TRUE(log.Take().empty());
}

// ---- tempo scale ---------------------------------------------------------------------

TEST_F(EngineControls, ATempoChangeMidSongKeepsThePositionAndStretchesWhatFollows) {
  // 480 ticks = 500 ms at the song's tempo.
  Play({{Note(0, 0, 60, 1), Note(480, 0, 62, 1), Note(960, 0, 64, 1)}});
  ASSERT_TRUE(FireOnTime());
  // 250 ms is half of the 500 ms quarter, so the position is 240 ticks.
  At(250'000);
  EXPECT_EQ(MIDIPlayer_GetTime(), 240);
  MIDIPlayer_SetTempoScale(200);
  EXPECT_EQ(MIDIPlayer_GetTime(), 240) << "the song does not jump";
  // The 240 ticks left are 250 ms of song time. At double speed they take 125 ms, so the alarm
  // moves to 250 + 125 = 375 ms.
  EXPECT_EQ(Timer()->mArmings.back(), 375'000) << "the rest of the quarter in half the time";
  EXPECT_EQ(log.Take(), (Log{msg_TempoScaleChanged}));
  At(300'000);
  // The 50 ms since the change count as 100 ms of song time, which is 96 ticks: 240 + 96 = 336.
  EXPECT_EQ(MIDIPlayer_GetTime(), 336);
  MIDIPlayer_SetTempoScale(50);
  EXPECT_EQ(MIDIPlayer_GetTime(), 336);
  // At half speed the 150 ms left take 300 ms, counted from the change at 300 ms.
  EXPECT_EQ(Timer()->mArmings.back(), 600'000) << "144 ticks = 150 ms of song time, at half speed";
  ASSERT_TRUE(FireOnTime());
  // The next quarter is 500 ms of song time, so it takes 1000 ms after the alarm at 600 ms.
  EXPECT_EQ(Timer()->mArmings.back(), 1'600'000);
  int32_t pos, total;
  MIDIPlayer_GetPositionAndLength(&pos, &total);
  EXPECT_EQ(pos, 480);
  EXPECT_EQ(total, 960) << "lengths stay in song ticks";
  EXPECT_EQ(MIDIPlayer_GetTempo(), 500000) << "the song's tempo is not the control";
  MIDIPlayer_SetTempoScale(1000);
  EXPECT_EQ(MIDIPlayer_GetTempoScale(), kTempoScaleMax);
  MIDIPlayer_SetTempoScale(1);
  EXPECT_EQ(MIDIPlayer_GetTempoScale(), kTempoScaleMin);
}

TEST_F(EngineControls, ASetTempoAfterAChangeKeepsTheScale) {
  Play({{Note(0, 0, 60, 1), Tempo(480, 250000), Note(480, 0, 62, 1), Note(960, 0, 64, 1)}});
  MIDIPlayer_SetTempoScale(200);
  ASSERT_TRUE(FireOnTime());
  // The first quarter lasts 500 ms at the song's tempo and half of that at scale 200.
  EXPECT_EQ(Timer()->mArmings.back(), 250'000);
  ASSERT_TRUE(FireOnTime());
  EXPECT_EQ(MIDIPlayer_GetTempo(), 250000);
  EXPECT_EQ(MIDIPlayer_GetTempoScale(), 200);
  // The quarter after the Set Tempo takes 125 ms of real time, added to the alarm at 250 ms.
  EXPECT_EQ(Timer()->mArmings.back(), 375'000) << "250 ms of song time at double speed";
}

TEST_F(EngineControls, AChangeWhilePausedTakesEffectOnResume) {
  Play({{Note(0, 0, 60, 1), Note(480, 0, 62, 1)}});
  ASSERT_TRUE(FireOnTime());
  MIDIPlayer_Pause();
  const size_t armings = Timer()->mArmings.size();
  MIDIPlayer_SetTempoScale(50);
  EXPECT_EQ(Timer()->mArmings.size(), armings) << "nothing armed while paused";
  MIDIPlayer_Restart();
  // The pause came right at date 0, so the whole quarter remains: 500 ms at half speed is
  // 1,000,000 microseconds after the restart.
  EXPECT_EQ(Timer()->mArmings.back(), 1'000'000);
}

// ---- a new song --------------------------------------------------------------------------

TEST_F(EngineControls, ANewSongStartsWithEveryControlAtItsDefault) {
  Play({{Note(0, 0, 60, 1)}});
  MIDIPlayer_SetKey(-3);
  MIDIPlayer_SetTempoScale(75);
  MIDIPlayer_SetChannelMute(4, true);
  MIDIPlayer_SetChannelSolo(6, true);
  log.Take();
  auto next = MakeSong({{Note(0, 0, 60, 1)}});
  MIDIPlayer_SetSong(next.get());
  // Binding a song broadcasts the stop first, then one message for each kind of control that was
  // off its default. Mute and solo share msg_ChannelsChanged, so it comes once for both.
  EXPECT_EQ(log.Take(), (Log{msg_PlayerStateChanged, msg_PlayerStopped, msg_KeyChanged, msg_TempoScaleChanged,
                             msg_ChannelsChanged}));
  EXPECT_EQ(MIDIPlayer_GetKey(), 0);
  EXPECT_EQ(MIDIPlayer_GetTempoScale(), kTempoScaleNormal);
  EXPECT_EQ(MIDIPlayer_GetMutedChannels(), 0);
  EXPECT_EQ(MIDIPlayer_GetSoloChannels(), 0);
  MIDIPlayer_SetSong(next.get());
  EXPECT_EQ(log.Take(), (Log{msg_PlayerStateChanged, msg_PlayerStopped})) << "nothing to reset";
}
