/*
 * Drives the player through its public calls and checks the bytes that reach a recording device,
 * with the broadcasts and clock state that go with them. Most tests build a small song, hand it to
 * the engine, start playback and fire alarms by hand, each alarm playing the events of one date.
 * Starting sends a reset sequence of its own, so tests clear the device log before the step they
 * measure. The song belongs to the test body and the engine only borrows it.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "EngineFixture.h"
#include "SongFixtures.h"
#include "engine/EngineRouting.h"
#include "engine/EngineState.h"
#include "engine/MIDIClock.h"
#include "engine/msgbox/XMsgBox.h"
#include "platform/VyrError.h"
#include "songload/SongLoader.h"
#include "support/SmfBytes.h"
#include "support/RaisedCode.h"

using namespace songfix;

namespace {
using EngineRouting = EngineFixture;

std::vector<Msg> Sent(RecordingDevice* dev) { return dev->Messages(); }
}  // namespace

TEST_F(EngineRouting, SettingADeviceSendsTheResetSequenceThenResetAll) {
  auto* other = new RecordingDevice;
  MIDIPlayer_SetDevice(other);
  EXPECT_EQ(Sent(other), ResetSequence());
  const auto entries = other->Log();
  // ResetAll is a device call and not a message, so it is missing from Sent and has to be looked
  // up in the full log.
  ASSERT_FALSE(entries.empty());
  EXPECT_EQ(entries.back().kind, RecordingDevice::Kind::kResetAll);
  EXPECT_EQ(log.Take(), (std::vector<int32_t>{msg_PlayerStateChanged, msg_PlayerStopped}));
}

TEST_F(EngineRouting, PauseReleasesSoundingNotesChannelByChannel) {
  // Note 64 on channel 0 is struck twice; note 62 gets a song release (note-on
  // velocity 0); channel 9 has a drum note.
  auto song = MakeSong({{Note(0, 0, 64, 90), Note(0, 0, 60, 100), Note(0, 0, 64, 80),
                         Note(0, 0, 62, 70), Note(0, 0, 62, 0), Note(0, 9, 36, 127),
                         Note(480, 0, 67, 1)}});
  MIDIPlayer_SetSong(song.get());
  MIDIPlayer_StartPlay();
  ASSERT_TRUE(Timer()->Fire());  // date 0
  dev->Clear();
  MIDIPlayer_Pause();
  // Note 64 is released once although struck twice, and 62 not at all because its velocity-0
  // note-on already ended it. Note 60 comes first because releases go in ascending order, not in
  // the order struck.
  EXPECT_EQ(Sent(dev), PauseSequence({{0, {60, 64}}, {9, {36}}}));
  EXPECT_EQ(dev->SoundingNotes(), 0);
  dev->Clear();
  MIDIPlayer_StopPlay();  // everything already released: no note again
  EXPECT_EQ(Sent(dev), StopSequence());
  dev->Clear();
  MIDIPlayer_StartPlay();  // a reset right after another releases nothing
  EXPECT_EQ(Sent(dev), ResetSequence()) << "the date-0 events wait for the alarm";
  // The song is destroyed when the test body ends, before TearDown cleans up the engine, so the
  // engine has to let go of it here.
  MIDIPlayer_SetSong(nullptr);
}

TEST_F(EngineRouting, StopSendsThePauseSequenceThenAllNotesOff) {
  // The note at date 100 stays unplayed, so the stop comes in mid-song with notes 50 and 127 still
  // sounding.
  auto song = MakeSong({{Note(0, 3, 50, 10), Note(0, 15, 127, 1), Note(100, 3, 51, 1)}});
  MIDIPlayer_SetSong(song.get());
  MIDIPlayer_StartPlay();
  Timer()->Fire();
  dev->Clear();
  MIDIPlayer_StopPlay();
  EXPECT_EQ(Sent(dev), StopSequence({{3, {50}}, {15, {127}}}));
  MIDIPlayer_SetSong(nullptr);
}

TEST_F(EngineRouting, MetaEventsActOnTheEngineAndNeverReachTheDevice) {
  const std::vector<uint8_t> karaoke{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  auto song = MakeSong({{Tempo(0, 0x07A120), Meta(0, 0x58, {6, 3, 0x18, 8}), Meta(0, 0x05, {'l', 'a'}),
                         Meta(0, 0x70, karaoke), Meta(0, 0x70, {1, 2, 3, 4, 5, 6, 7, 8, 9}),
                         Meta(0, 0x51, {1, 2}),  // wrong length: ignored
                         Note(10, 0, 60, 1)}},
                       480, 300000);
  MIDIPlayer_SetSong(song.get());
  MIDIPlayer_StartPlay();
  EXPECT_EQ(MIDIPlayer_GetTempo(), 500000) << "the default tempo until the first Set Tempo plays";
  dev->Clear();
  Timer()->Fire();
  EXPECT_TRUE(dev->Messages().empty());
  EXPECT_EQ(MIDIPlayer_GetTempo(), 500000);
  // The clock is engine state, so it is read inside RunLocked.
  const TimeSignatureSpec sig = RunLocked([] { return gClock->GetTimeSignature(); });
  EXPECT_EQ(sig.num, 6);
  // A time signature event stores its denominator as a power of two: the 3 in the song gives 8.
  EXPECT_EQ(sig.den, 8);
  XMsgBox* box = MIDIPlayer_GetKaraokeMsgBuffer();
  char tmp[256];
  int32_t len = 0;
  ASSERT_TRUE(box->GetMessageA(256, len, tmp));
  ASSERT_EQ(len, kKaraokeMsgLen);
  EXPECT_EQ(tmp[0], kKaraokeMsgKind);
  // A box message is one kind byte followed by the ten bytes of the event, hence offsets 1 to 10.
  EXPECT_EQ(Msg(tmp + 1, tmp + 11), karaoke);
  EXPECT_FALSE(box->HasMessage()) << "the 9-byte 0x70 event is not a karaoke event";
  MIDIPlayer_SetSong(nullptr);
}

TEST_F(EngineRouting, TempoBelowOneMillisecondPerQuarterIsRaised) {
  for (uint32_t tempo : {0u, 1u, 999u}) {
    auto song = MakeSong({{Tempo(0, tempo), Note(480, 0, 60, 1), Note(960, 0, 60, 0)}});
    MIDIPlayer_SetSong(song.get());
    MIDIPlayer_StartPlay();
    Timer()->Fire();
    EXPECT_EQ(MIDIPlayer_GetTempo(), 1000) << tempo;
    // Armings are absolute times in microseconds. StartPlay arms date 0 and that alarm arms date
    // 480, so the difference is the length of one quarter note: 1000 for each of the three tempos.
    EXPECT_EQ(Timer()->mArmings.back() - Timer()->mArmings[Timer()->mArmings.size() - 2], 1000)
        << "480 ticks at 1 ms per quarter note";
    EXPECT_EQ(RunAlarms(), 2);
    MIDIPlayer_SetSong(nullptr);
  }
}

TEST_F(EngineRouting, TheKaraokeBoxDropsThe274thUndrainedEvent) {
  std::vector<Ev> events;
  // One event per date gives one alarm per event. The first byte numbers the event modulo 256, so
  // event 260 carries 4, and the read loop below narrows its counter the same way.
  for (int i = 0; i < 300; ++i) events.push_back(Meta(i, 0x70, {uint8_t(i), 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  auto song = MakeSong({events});
  MIDIPlayer_SetSong(song.get());
  MIDIPlayer_StartPlay();
  EXPECT_EQ(RunAlarms(), 300) << "playback goes on past the full box";
  XMsgBox* box = MIDIPlayer_GetKaraokeMsgBuffer();
  int count = 0;
  char tmp[256];
  int32_t len;
  while (box->GetMessageA(256, len, tmp)) EXPECT_EQ(uint8_t(tmp[1]), uint8_t(count++));
  // The numbers read back run on from 0, so the box keeps the oldest 273 events and loses the
  // later ones.
  EXPECT_EQ(count, 273);
  MIDIPlayer_SetSong(nullptr);
}

TEST_F(EngineRouting, SystemExclusiveOf256BytesGoesOutAs257) {
  Msg sysex{0xF0};
  for (int i = 0; i < 256; ++i) sysex.push_back(uint8_t(i & 0x7F));
  // The event at date 5 is still waiting after the first alarm, so the device log holds only what
  // date 0 sent.
  auto song = MakeSong({{Ev{0, sysex}, Note(5, 0, 1, 0)}});
  MIDIPlayer_SetSong(song.get());
  MIDIPlayer_StartPlay();
  dev->Clear();
  Timer()->Fire();
  ASSERT_EQ(Sent(dev).size(), 1u);
  EXPECT_EQ(Sent(dev)[0], sysex);
  MIDIPlayer_SetSong(nullptr);
}

TEST_F(EngineRouting, LongSystemExclusiveFromAFileKeepsItsTrackAndGoesOutWhole) {
  // A bulk dump at the start of a melody track, the track's 87 events after it.
  for (const size_t length : {size_t{300}, size_t{65536}}) {
    SCOPED_TRACE(length);
    smf::Bytes dump{0x43, 0x00};
    // Values stay below 0x7F, so none can be taken for a status byte. Two bytes before the loop,
    // length - 3 in it and the closing 0xF7 make exactly length bytes, with 0xF0 not counted.
    for (size_t i = 2; i + 1 < length; ++i) dump.push_back(uint8_t(i % 0x7F));
    dump.push_back(0xF7);
    smf::Track melody;
    melody.Sysex(0, dump);
    for (int i = 0; i < 43; ++i) melody.NoteOn(i == 0 ? 0 : 10, 0, uint8_t(60 + i % 12), 90).NoteOff(10, 0, uint8_t(60 + i % 12));
    melody.End();
    const smf::Bytes file = smf::File(1, 96).Add(smf::Track().Tempo(0, 500000).End()).Add(melody).ToBytes();
    SongLoadResult loaded = LoadSongFromBytes(file.data(), int32_t(file.size()));
    ASSERT_EQ(loaded.readResult, 0);
    ASSERT_TRUE(loaded.built);
    ASSERT_EQ(loaded.song->GetTrack(1)->mNEvents, 1 + 86 + 1) << "the dump, the notes and the end of the track";

    MIDIPlayer_SetSong(loaded.song.get());
    MIDIPlayer_StartPlay();
    dev->Clear();
    RunAlarms();
    const std::vector<Msg> sent = Sent(dev);
    Msg whole{0xF0};
    whole.insert(whole.end(), dump.begin(), dump.end());
    ASSERT_FALSE(sent.empty());
    EXPECT_TRUE(sent[0] == whole) << "the device got " << sent[0].size() << " bytes of " << whole.size();
    // A velocity-0 note-on would match too, so a count of 43 also shows that no note was released
    // in that form.
    EXPECT_EQ(std::count_if(sent.begin(), sent.end(), [](const Msg& m) { return m.size() == 3 && (m[0] & 0xF0) == 0x90; }),
              43);
    MIDIPlayer_SetSong(nullptr);
  }
}

TEST_F(EngineRouting, EngineMadeMessagesAreCheckedAndBuiltAsWritten) {
  RunLocked([] {
    // Each call has a single value out of range, so each limit is tested by itself.
    MIDIPlayer_ChangeNote(16, 60, 100);
    MIDIPlayer_ChangeNote(0, 128, 100);
    MIDIPlayer_ChangeNote(-1, 60, 100);
    MIDIPlayer_ChangeController(0, 7, 128);
    MIDIPlayer_ChangePitchBend(16, 0);
  });
  EXPECT_TRUE(Sent(dev).empty());
  RunLocked([] {
    // A bend goes out with its low seven bits first: 0x2000 becomes 0x00, 0x40, the centre.
    MIDIPlayer_ChangePitchBend(0, 0x2000);
    MIDIPlayer_ChangePitchBend(2, int16_t(0x7FFF));  // keeps its low 14 bits
    MIDIPlayer_ChangeController(1, 7, 127);
    MIDIPlayer_ChangeNote(9, 36, 0);
  });
  EXPECT_EQ(Sent(dev), (std::vector<Msg>{{0xE0, 0x00, 0x40}, {0xE2, 0x7F, 0x7F}, {0xB1, 7, 127}, {0x99, 36, 0}}));
}

TEST_F(EngineRouting, ASlowDeviceGetsEveryProgramOfTheSongOnSetSong) {
  auto song = MakeSong({{Ev{0, {0xC0, 5}}}, {Ev{0, {0xC9, 0}}}});
  song->GetTrack(0)->AddProg({0, 5});
  // No event in the song selects program 40 on channel 1, so finding it below shows that the
  // engine reads the tracks' program lists.
  song->GetTrack(0)->AddProg({1, 40});
  song->GetTrack(1)->AddProg({9, 0});
  dev->SetSlowProgChange(true);
  dev->OweFlushes(2);
  MIDIPlayer_SetSong(song.get());
  std::vector<Msg> preallocs;
  int flushes = 0;
  for (const auto& e : dev->Log()) {
    if (e.kind == RecordingDevice::Kind::kPrealloc) preallocs.push_back(e.bytes);
    if (e.kind == RecordingDevice::Kind::kFlush) ++flushes;
  }
  EXPECT_EQ(preallocs, (std::vector<Msg>{{0, 5}, {1, 40}, {9, 0}}));
  EXPECT_EQ(flushes, 2);
  MIDIPlayer_SetSong(nullptr);
}

TEST_F(EngineRouting, PauseAndStopLiftTheSustainPedalAndContinuePutsItBack) {
  // Pedal down on channels 1 (value 127) and 4 (value 80); channel 6 lifted it again.
  auto song = MakeSong({{{0, {0xB1, 64, 127}}, {0, {0xB4, 64, 80}}, {0, {0xB6, 64, 127}},
                         {0, {0xB6, 64, 0}}, Note(0, 1, 60, 100), Note(480, 1, 62, 100),
                         Note(960, 1, 64, 100)}});
  MIDIPlayer_SetSong(song.get());
  MIDIPlayer_StartPlay();
  Timer()->Fire();
  dev->Clear();
  MIDIPlayer_Pause();
  std::vector<Msg> expected = PauseSequence({{1, {60}}});
  // The pedal lifts follow the whole sequence, and channel 6 gets none because its pedal is
  // already up.
  expected.insert(expected.end(), {{0xB1, 64, 0}, {0xB4, 64, 0}});
  EXPECT_EQ(Sent(dev), expected);
  dev->Clear();
  MIDIPlayer_Restart();
  EXPECT_EQ(Sent(dev), (std::vector<Msg>{{0xB1, 64, 127}, {0xB4, 64, 80}})) << "as they were";
  Timer()->Fire();
  dev->Clear();
  MIDIPlayer_StopPlay();
  // Only 62 is released: the pause ended note 60, and continuing did not strike it again.
  expected = StopSequence({{1, {62}}});
  expected.insert(expected.end(), {{0xB1, 64, 0}, {0xB4, 64, 0}});
  EXPECT_EQ(Sent(dev), expected);
  dev->Clear();
  MIDIPlayer_StartPlay();
  EXPECT_EQ(Sent(dev), ResetSequence()) << "nothing left to lift";
  MIDIPlayer_SetSong(nullptr);
}

TEST_F(EngineRouting, AnErrorInTheAlarmSilencesTheSongAndTheNextPassStopsIt) {
  // A device that fails on one message, as a broken output might.
  struct FailingDevice : RecordingDevice {
    void ProcessMessage(const void* p, int32_t len) override {
      // The test ignores velocity, so a velocity-0 release of note 99 would throw as well. The
      // throw comes before recording, so note 99 never counts as sounding and only note 60 needs
      // silencing.
      if (len == 3 && static_cast<const uint8_t*>(p)[1] == 99 && (static_cast<const uint8_t*>(p)[0] & 0xF0) == 0x90)
        throw VyrError(kErrAssert);
      RecordingDevice::ProcessMessage(p, len);
    }
  };
  auto* failing = new FailingDevice;
  MIDIPlayer_SetDevice(failing);
  auto song = MakeSong({{Note(0, 0, 60, 100), Note(0, 0, 99, 100), Note(480, 0, 62, 100)}});
  MIDIPlayer_SetSong(song.get());
  MIDIPlayer_StartPlay();
  log.Take();
  failing->Clear();
  EXPECT_EQ(RaisedCode([&] { Timer()->Fire(); }), kErrAssert) << "the timer thread reports it";
  EXPECT_EQ(failing->SoundingNotes(), 0) << "silenced at once";
  EXPECT_FALSE(Timer()->mPending);
  MIDIPlayer_Task();
  EXPECT_FALSE(MIDIPlayer_Active());
  const std::vector<int32_t> got = log.Take();
  // Other broadcasts may follow, so only the first two are fixed.
  ASSERT_GE(got.size(), 2u);
  EXPECT_EQ(got[0], msg_PlayerStateChanged);
  EXPECT_EQ(got[1], msg_PlayerStopped);
  MIDIPlayer_SetSong(nullptr);
}
