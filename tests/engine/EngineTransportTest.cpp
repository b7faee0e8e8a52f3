/*
 * Drives the player by hand through starts, stops, pauses, seeks and device changes, and checks
 * the broadcasts, device messages and alarm times that result. Firing the fake timer stands for
 * the timer thread and calling MIDIPlayer_Task for the background pass, so a test decides how the
 * two interleave. Song dates are in ticks and real time in microseconds; at MakeSong's defaults
 * 480 ticks last 500,000 us. Taking the log empties it, so an expectation covers what was
 * broadcast since the previous take. The engine keeps the bare song pointer, so tests unbind a
 * song before its unique_ptr frees it.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "EngineFixture.h"
#include "SongFixtures.h"
#include "engine/EngineState.h"
#include "engine/MIDIClock.h"
#include "engine/msgbox/XMsgBox.h"
#include "platform/VyrError.h"
#include "support/RaisedCode.h"

using namespace songfix;

namespace {
using EngineTransport = EngineFixture;
using Log = std::vector<int32_t>;
constexpr int32_t S = msg_PlayerStateChanged, P = msg_PositionChanged, T = msg_TempoChanged,
                  X = msg_PlayerStopped;

// The karaoke jump to date, as the box carries it.
Msg Jump(int32_t date) {
  // The kind byte comes first, then the date in the machine's own byte order; zeros fill whatever
  // is left of kKaraokeJumpLen.
  Msg m(kKaraokeJumpLen, 0);
  m[0] = kKaraokeJumpKind;
  // The date starts at offset 1, which is not aligned for an int32_t, so its bytes are copied
  // instead of written through a cast pointer.
  std::memcpy(m.data() + 1, &date, sizeof date);
  return m;
}

// Every message in the karaoke box, which is left empty.
std::vector<Msg> TakeKaraokeBox() {
  std::vector<Msg> out;
  XMsgBox* box = MIDIPlayer_GetKaraokeMsgBuffer();
  unsigned char tmp[256];
  // Each successful GetMessageA sets len to the size of the message it copied; the loop ends when
  // the call finds nothing more.
  int32_t len = 0;
  while (box->GetMessageA(sizeof tmp, len, tmp)) out.emplace_back(tmp, tmp + len);
  return out;
}

}  // namespace

TEST_F(EngineTransport, LifeCycleChecks) {
  // The fixture has already initialised the engine, so this attempt raises and does not take the
  // clock over: the test still owns it and must delete it.
  XClock* another = new FakeClock;
  EXPECT_EQ(RaisedCode([&] { MIDIPlayer_Initialize(&another); }), kErrAssert);
  delete another;
  MIDIPlayer_CleanUp();
  MIDIPlayer_CleanUp();  // the second does nothing
  // Without an engine the calls fail in different ways: the background pass raises -1, registering
  // a listener raises the assertion code, and the box query just returns null.
  EXPECT_EQ(RaisedCode([] { MIDIPlayer_Task(); }), -1);
  EXPECT_EQ(RaisedCode([&] { MIDIPlayer_AddListener(&log); }), kErrAssert);
  EXPECT_EQ(MIDIPlayer_GetKaraokeMsgBuffer(), nullptr);
  real = new FakeClock;  // TearDown's CleanUp finds a fresh engine
  XClock* clock = real;
  MIDIPlayer_Initialize(&clock);
}

TEST_F(EngineTransport, StartPlayWithoutASongDoesNothing) {
  MIDIPlayer_StartPlay();
  EXPECT_TRUE(log.Take().empty());
  EXPECT_TRUE(dev->Messages().empty());
  EXPECT_FALSE(MIDIPlayer_Active());
}

TEST_F(EngineTransport, BroadcastOrderOfStartStopAndRestartWhilePlaying) {
  auto song = MakeSong({{Note(0, 0, 60, 1), Note(480, 0, 60, 0)}});
  MIDIPlayer_SetSong(song.get());
  EXPECT_EQ(log.Take(), (Log{S, X})) << "SetSong removes the (absent) song first";
  MIDIPlayer_StartPlay();
  EXPECT_EQ(log.Take(), (Log{S, S}));
  EXPECT_TRUE(MIDIPlayer_Playing());
  EXPECT_FALSE(MIDIPlayer_Paused());
  MIDIPlayer_StartPlay();
  // Starting while playing is a full stop followed by a start: S, X from the stop, then S, S as
  // for a first start.
  EXPECT_EQ(log.Take(), (Log{S, X, S, S}));
  MIDIPlayer_PauseButton();
  EXPECT_TRUE(MIDIPlayer_Paused());
  MIDIPlayer_PauseButton();
  EXPECT_FALSE(MIDIPlayer_Paused());
  EXPECT_EQ(log.Take(), (Log{S, S}));
  MIDIPlayer_StopPlay();
  EXPECT_EQ(log.Take(), (Log{S, X}));
  MIDIPlayer_StopPlay();
  EXPECT_EQ(log.Take(), (Log{S, X})) << "whether or not anything was playing";
  MIDIPlayer_RemoveSong();
  EXPECT_EQ(log.Take(), (Log{S, X}));
  EXPECT_EQ(MIDIPlayer_GetSong(), nullptr);
}

TEST_F(EngineTransport, EmptySongStartsAndTheNextPassStopsIt) {
  auto song = MakeSong({{}});
  MIDIPlayer_SetSong(song.get());
  log.Take();
  MIDIPlayer_StartPlay();
  EXPECT_EQ(log.Take(), (Log{S, S}));
  EXPECT_FALSE(Timer()->mPending) << "nothing to arm";
  MIDIPlayer_Task();
  // With no alarm armed, only the background pass can notice that the song is over. It stops the
  // player first and compares position and tempo afterwards, so T follows S, X.
  EXPECT_EQ(log.Take(), (Log{S, X, T})) << "the position stays 0; the start set the tempo";
  EXPECT_FALSE(MIDIPlayer_Active());
  MIDIPlayer_SetSong(nullptr);
}

TEST_F(EngineTransport, SongEndsByItselfWithStopThenPosition) {
  auto song = MakeSong({{Note(0, 0, 60, 100), Note(240, 0, 60, 0), Note(480, 0, 62, 1)}}, 480, 400000);
  MIDIPlayer_SetSong(song.get());
  MIDIPlayer_StartPlay();
  // Three dates make three alarms: 0 and 240 here, 480 further down.
  EXPECT_EQ(RunAlarms(2), 2);
  // Moves the position off 0 and lets a pass announce it. Otherwise the final pass would see no
  // change from 0 and send no P.
  real->mNow += 300'000;
  MIDIPlayer_Task();
  log.Take();
  EXPECT_EQ(RunAlarms(), 1);
  MIDIPlayer_Task();
  EXPECT_EQ(log.Take(), (Log{S, X, P})) << "stopped, then the position back at 0";
  EXPECT_FALSE(MIDIPlayer_Active());
  EXPECT_EQ(MIDIPlayer_GetTime(), -1);
  EXPECT_EQ(dev->SoundingNotes(), 0);
  MIDIPlayer_SetSong(nullptr);
}

TEST_F(EngineTransport, PassesAnnouncePositionAndTempoOnlyWhenTheyChange) {
  auto song = MakeSong({{Note(0, 0, 60, 100), Note(4800, 0, 60, 0)}}, 480, 250000);
  MIDIPlayer_SetSong(song.get());
  MIDIPlayer_StartPlay();
  log.Take();
  MIDIPlayer_Task();
  EXPECT_EQ(log.Take(), (Log{T})) << "the song's tempo is new; the position is still 0";
  Timer()->Fire();
  real->mNow += 100'000;  // 100 ms at the opening's 500 ms per quarter note: 96 ticks
  MIDIPlayer_Task();
  EXPECT_EQ(log.Take(), (Log{P}));
  MIDIPlayer_Task();
  EXPECT_EQ(log.Take(), (Log{})) << "same position, same tempo";
  MIDIPlayer_StopPlay();
  log.Take();
  MIDIPlayer_Task();
  // The stop itself broadcast only S and X; the return to 0 is found by the next pass, which
  // compares with the position it last announced.
  EXPECT_EQ(log.Take(), (Log{P})) << "stopped: position 0";
  MIDIPlayer_SetSong(nullptr);
}

TEST_F(EngineTransport, ListenersHearTheCurrentStateWhenTheyRegister) {
  BroadcastLog late;
  MIDIPlayer_AddListener(&late);
  EXPECT_EQ(late.Take(), (Log{S, T, P}));
  EXPECT_EQ(log.Take(), (Log{S, T, P})) << "those registered before hear them too";
  MIDIPlayer_AddListener(&late);
  EXPECT_EQ(late.Take(), (Log{S, T, P})) << "registered twice, called once";
  MIDIPlayer_AddKaraokeListener(&late);
  EXPECT_EQ(late.Take(), (Log{msg_KaraokeReady}));
  EXPECT_EQ(karaokeLog.Take(), (Log{msg_KaraokeReady}));
}

TEST_F(EngineTransport, KaraokeSignalRepeatsWhileTheBoxHoldsMessages) {
  // The note at 960 keeps the song active after the syllable at 0 has been sent.
  auto song = MakeSong({{Meta(0, 0x70, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), Note(960, 0, 1, 0)}});
  MIDIPlayer_SetSong(song.get());
  MIDIPlayer_StartPlay();
  Timer()->Fire();
  EXPECT_TRUE(MIDIPlayer_WaitForWork(0)) << "the put woke the background pass";
  MIDIPlayer_Task();
  MIDIPlayer_Task();
  // Two passes give two signals for a single syllable: what counts is that the box is not empty,
  // not that something new arrived.
  EXPECT_EQ(karaokeLog.Take(), (Log{msg_KaraokeReady, msg_KaraokeReady}));
  MIDIPlayer_GetKaraokeMsgBuffer()->SetEmpty();
  MIDIPlayer_Task();
  EXPECT_EQ(karaokeLog.Take(), (Log{}));
  EXPECT_FALSE(MIDIPlayer_WaitForWork(1));
  // A start over empties the box; the jump to 0 is all it holds.
  Timer()->Fire();
  MIDIPlayer_StartPlay();
  // Sends date 0 again, so the box holds the first start's jump and a syllable. The next start
  // must discard both, leaving one jump and not two.
  Timer()->Fire();
  MIDIPlayer_StartPlay();
  EXPECT_EQ(TakeKaraokeBox(), (std::vector<Msg>{Jump(0)}));
  MIDIPlayer_SetSong(nullptr);
}

// A move of an active song reaches the karaoke listener through the box, in
// order with the syllables: the jump replaces the syllables sung before it.
TEST_F(EngineTransport, SeekOfAnActiveSongPutsTheJumpInTheEmptiedKaraokeBox) {
  auto song = MakeSong({{Meta(0, 0x70, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), Note(960, 0, 1, 0)}});
  MIDIPlayer_SetSong(song.get());
  ASSERT_TRUE(MIDIPlayer_SetTime(500));
  EXPECT_EQ(TakeKaraokeBox(), (std::vector<Msg>{})) << "a stopped song starts from 0 anyway";
  MIDIPlayer_StartPlay();
  Timer()->Fire();
  // The four bytes of this date all differ, so a lost or swapped byte would show. It also lies far
  // beyond the last event at 960, and the seek still succeeds.
  ASSERT_TRUE(MIDIPlayer_SetTime(0x01020304));
  EXPECT_EQ(TakeKaraokeBox(), (std::vector<Msg>{Jump(0x01020304)}));
  MIDIPlayer_Pause();
  ASSERT_TRUE(MIDIPlayer_SetTime(0));
  EXPECT_EQ(TakeKaraokeBox(), (std::vector<Msg>{Jump(0)})) << "paused by the user";
  // The stop makes the difference: starting over an active song puts Jump(0) in the box, starting
  // a stopped one puts nothing.
  MIDIPlayer_StopPlay();
  MIDIPlayer_StartPlay();
  EXPECT_EQ(TakeKaraokeBox(), (std::vector<Msg>{})) << "a start after a stop is no jump";
  MIDIPlayer_SetSong(nullptr);
}

TEST_F(EngineTransport, SeekWhileRunningReleasesNotesAndGoesOnFromTheNewDate) {
  auto song = MakeSong({{Note(0, 0, 60, 100), Note(480, 0, 62, 100), Note(960, 0, 64, 100),
                         Note(1440, 0, 65, 100)}});
  MIDIPlayer_SetSong(song.get());
  MIDIPlayer_StartPlay();
  Timer()->Fire();
  dev->Clear();
  log.Take();
  EXPECT_TRUE(MIDIPlayer_SetTime(700));
  EXPECT_EQ(dev->Messages(), PauseSequence({{0, {60}}}));
  // T is here because no pass has run since the start, so the song's tempo was still unannounced.
  EXPECT_EQ(log.Take(), (Log{S, P, T})) << "resumed, and the new position announced at once";
  EXPECT_EQ(MIDIPlayer_GetTime(), 700);
  // The next alarm falls the interval from 700 to 960 after the seek, to the us.
  EXPECT_EQ(Timer()->mArmings.back(), real->GetCurTimeUS() + 270'833);
  dev->Clear();
  Timer()->Fire();
  EXPECT_EQ(dev->Messages(), (std::vector<Msg>{{0x90, 64, 100}}));
  MIDIPlayer_SetSong(nullptr);
}

TEST_F(EngineTransport, SeekWhilePausedByTheUserStaysPausedAtTheNewDateUntilContinue) {
  auto song = MakeSong({{Note(0, 0, 60, 100), Note(960, 0, 64, 100)}});
  MIDIPlayer_SetSong(song.get());
  MIDIPlayer_StartPlay();
  Timer()->Fire();
  MIDIPlayer_Pause();
  EXPECT_TRUE(MIDIPlayer_Paused());
  MIDIPlayer_Task();  // announces what the start changed
  dev->Clear();
  log.Take();
  // Each date differs from the one before, beginning at 0, so each seek has a change of position
  // to announce.
  for (const int32_t date : {480, 0, 700}) {  // Left, Home, Right or the slider
    SCOPED_TRACE(date);
    ASSERT_TRUE(MIDIPlayer_SetTime(date));
    EXPECT_TRUE(MIDIPlayer_Paused());
    EXPECT_FALSE(Timer()->mPending) << "no alarm while paused";
    EXPECT_EQ(MIDIPlayer_GetTime(), date);
    EXPECT_EQ(dev->Messages(), (std::vector<Msg>{})) << "the pause keeps its silence";
    EXPECT_EQ(log.Take(), (Log{P})) << "the new position announced, no state change";
  }
  real->mNow += 3'000'000;
  EXPECT_EQ(MIDIPlayer_GetTime(), 700) << "the position holds while paused";
  MIDIPlayer_PauseButton();  // Continue
  EXPECT_FALSE(MIDIPlayer_Paused());
  // The three seconds spent paused do not count: the wait is the whole 260 ticks, measured from
  // the moment of Continue.
  EXPECT_EQ(Timer()->mArmings.back(), real->GetCurTimeUS() + 270'833) << "from 700 to 960";
  dev->Clear();
  Timer()->Fire();
  EXPECT_EQ(dev->Messages(), (std::vector<Msg>{{0x90, 64, 100}}));
  MIDIPlayer_SetSong(nullptr);
}

TEST_F(EngineTransport, SeekWhileIdleMovesOnlyTheReader) {
  auto song = MakeSong({{Note(0, 0, 60, 100), Note(960, 0, 64, 100)}});
  EXPECT_FALSE(MIDIPlayer_SetTime(100)) << "no song";
  MIDIPlayer_SetSong(song.get());
  EXPECT_TRUE(MIDIPlayer_SetTime(500));
  MIDIPlayer_StartPlay();
  dev->Clear();
  Timer()->Fire();
  EXPECT_EQ(dev->Messages(), (std::vector<Msg>{{0x90, 60, 100}})) << "the start rewinds to 0";
  MIDIPlayer_SetSong(nullptr);
}

TEST_F(EngineTransport, SeekBackRestoresTheTempoInForceAtTheNewDate) {
  auto song = MakeSong({{Note(0, 0, 60, 1), Tempo(480, 1000000), Note(960, 0, 60, 0), Note(1920, 0, 61, 0)}});
  MIDIPlayer_SetSong(song.get());
  MIDIPlayer_StartPlay();
  RunAlarms(2);  // dates 0 and 480 (tempo now 1 s per quarter)
  MIDIPlayer_SetTime(0);
  EXPECT_EQ(MIDIPlayer_GetTempo(), 500000) << "before the Set Tempo: the default tempo";
  // An event lies exactly on the new date, so the alarm is due at once.
  EXPECT_EQ(Timer()->mArmings.back(), real->GetCurTimeUS() + 0);
  Timer()->Fire();  // date 0 again
  // The 480 ticks to the Set Tempo take 500,000 us again. Had the tempo of 1 s per quarter note
  // survived the seek, the gap would be 1,000,000.
  EXPECT_EQ(Timer()->mArmings.back() - Timer()->mArmings[Timer()->mArmings.size() - 2], 500'000);
  MIDIPlayer_SetSong(nullptr);
}

TEST_F(EngineTransport, ResumeWaitsAFullIntervalFromTheLastEventsSent) {
  auto song = MakeSong({{Note(0, 0, 60, 1), Note(480, 0, 60, 0)}});
  MIDIPlayer_SetSong(song.get());
  MIDIPlayer_StartPlay();
  Timer()->Fire();
  real->mNow += 300'000;
  MIDIPlayer_Pause();
  real->mNow += 5'000'000;
  MIDIPlayer_Restart();
  // The pause came 300 ms into a 500 ms interval, yet the remaining 200 ms are not what is waited:
  // the interval begins again at the restart.
  EXPECT_EQ(Timer()->mArmings.back(), real->GetCurTimeUS() + 500'000);
  MIDIPlayer_SetSong(nullptr);
}

TEST_F(EngineTransport, AStaleAlarmAfterPauseTouchesNothing) {
  auto song = MakeSong({{Note(0, 0, 60, 1), Note(480, 0, 61, 1), Note(960, 0, 62, 1)}});
  MIDIPlayer_SetSong(song.get());
  MIDIPlayer_StartPlay();
  Timer()->Fire();
  MIDIPlayer_Pause();
  dev->Clear();
  // FireStale delivers the alarm with an outdated generation, so StillArmed answers false. The
  // callback has to ask before it sends anything, or note 61 would sound during the pause.
  Timer()->FireStale();  // the alarm woke just before the pause took the lock
  EXPECT_TRUE(dev->Messages().empty());
  EXPECT_EQ(RunLocked([] { return gClock->GetDate(); }), 0);
  MIDIPlayer_SetSong(nullptr);
  Timer()->FireStale();  // and after the song was removed
  // The log was last cleared before the first stale alarm, so it holds just what removing the song
  // sent. One message more would mean the second stale alarm had played something.
  EXPECT_TRUE(dev->Messages().size() == StopSequence().size());
}

TEST_F(EngineTransport, DeviceFlushPausesAndTheBackgroundPassResumes) {
  auto song = MakeSong({{Note(0, 0, 60, 1), Note(480, 0, 61, 1), Note(960, 0, 62, 1)}});
  MIDIPlayer_SetSong(song.get());
  MIDIPlayer_StartPlay();
  dev->OweFlushes(1);
  Timer()->Fire();  // date 0 sent, the device asks for a flush: engine pauses
  // With no alarm pending, the song can go on only through the background pass.
  EXPECT_FALSE(Timer()->mPending);
  EXPECT_TRUE(MIDIPlayer_Playing());
  EXPECT_FALSE(MIDIPlayer_Paused()) << "not a pause the user can lift";
  MIDIPlayer_PauseButton();  // Pause does nothing in this state
  EXPECT_FALSE(MIDIPlayer_Paused());
  dev->Clear();
  const int tasks = dev->Tasks();
  MIDIPlayer_Task();  // flush, send date 480 at once, resume
  EXPECT_EQ(dev->Tasks(), tasks + 1) << "the device's own processing time, once per pass";
  auto msgs = dev->Messages();
  ASSERT_FALSE(msgs.empty());
  EXPECT_EQ(msgs.back(), (Msg{0x90, 61, 1}));
  EXPECT_TRUE(Timer()->mPending);
  Timer()->Fire();
  EXPECT_EQ(dev->Messages().back(), (Msg{0x90, 62, 1}));
  MIDIPlayer_SetSong(nullptr);
}

TEST_F(EngineTransport, SetDeviceDuringPlaybackStopsDeletesAndResets) {
  std::atomic<int> destroyed{0};
  auto* first = new RecordingDevice(&destroyed);
  MIDIPlayer_SetDevice(first);  // the fixture's device is deleted here
  auto song = MakeSong({{Note(0, 0, 60, 1), Note(480, 0, 61, 1)}});
  MIDIPlayer_SetSong(song.get());
  MIDIPlayer_StartPlay();
  Timer()->Fire();
  // Drops the broadcasts of binding and starting, so that the S, X below can come only from the
  // device change.
  log.Take();
  auto* second = new RecordingDevice;
  MIDIPlayer_SetDevice(second);
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(log.Take(), (Log{S, X}));
  EXPECT_EQ(second->Messages(), ResetSequence());
  EXPECT_FALSE(MIDIPlayer_Active());
  MIDIPlayer_SetSong(nullptr);
}

TEST_F(EngineTransport, UnplayableDivisionIsRefusedAndThePlayerStaysUsable) {
  // A division of 0 gives no length to a tick, so no alarm time could be worked out.
  auto bad = MakeSong({{Note(0, 0, 60, 1), Note(10, 0, 60, 0)}}, 0);
  EXPECT_EQ(MIDIPlayer_SetSong(bad.get()), kErrUnplayableDivision);
  EXPECT_EQ(MIDIPlayer_GetSong(), bad.get()) << "bound, so the shell can release it later";
  EXPECT_FALSE(MIDIPlayer_SongPlayable());
  log.Take();
  dev->Clear();
  // The refused song is still bound, so start, seek and pass must each cope with it: nothing
  // becomes active and nothing reaches the device.
  MIDIPlayer_StartPlay();
  MIDIPlayer_SetTime(5);
  MIDIPlayer_Task();
  EXPECT_FALSE(MIDIPlayer_Active());
  EXPECT_TRUE(dev->Messages().empty());
  auto noTicks = MakeSong({{Note(0, 0, 60, 1)}}, int16_t(0xE200));  // 30 fps, 0 ticks per frame
  EXPECT_EQ(MIDIPlayer_SetSong(noTicks.get()), kErrUnplayableDivision);
  auto good = MakeSong({{Note(0, 0, 60, 1), Note(10, 0, 60, 0)}});
  EXPECT_EQ(MIDIPlayer_SetSong(good.get()), 0);
  EXPECT_TRUE(MIDIPlayer_SongPlayable());
  MIDIPlayer_StartPlay();
  EXPECT_EQ(RunAlarms(), 2);
  MIDIPlayer_SetSong(nullptr);
}

TEST_F(EngineTransport, TimeCodeDivisionPlaysAtItsRealRate) {
  // 25 fps x 40 ticks per frame: 1000 ticks per second, whatever Set Tempo says.
  auto song = MakeSong({{Tempo(0, 100000), Note(0, 0, 60, 1), Note(500, 0, 60, 0), Note(1500, 0, 61, 0)}},
                       int16_t(0xE728));
  // The high byte 0xE7 is -25 as a signed byte and the low byte 0x28 is 40, so a tick lasts 1 ms.
  MIDIPlayer_SetSong(song.get());
  MIDIPlayer_StartPlay();
  RunAlarms();
  const auto& a = Timer()->mArmings;
  // The tempo and the first note share date 0 and so one alarm; 500 and 1500 make the other two.
  // Nothing is armed after the last event.
  ASSERT_EQ(a.size(), 3u);
  EXPECT_EQ(a[1] - a[0], 500'000);
  EXPECT_EQ(a[2] - a[1], 1'000'000);
  MIDIPlayer_SetSong(nullptr);
}

TEST_F(EngineTransport, QueriesWhenIdleAndMeasureLength) {
  // Starting from 5 proves that the query writes both values even when there is no song.
  int32_t pos = 5, total = 5;
  MIDIPlayer_GetPositionAndLength(&pos, &total);
  EXPECT_EQ(pos, 0);
  EXPECT_EQ(total, 0);
  EXPECT_EQ(MIDIPlayer_GetTime(), -1);
  EXPECT_EQ(MIDIPlayer_GetMeasureLen(), 0);
  EXPECT_EQ(InternalGetMidiError(), 0);
  auto song = MakeSong({{Note(0, 0, 60, 1), Note(4000, 0, 60, 0)}});
  song->mTimeSignature = {6, 8};
  MIDIPlayer_SetSong(song.get());
  // A 6/8 measure is six eighths of 240 ticks each, at 480 ticks per quarter note: 1440.
  EXPECT_EQ(MIDIPlayer_GetMeasureLen(), 1440);
  song->mTimeSignature = {4, 0};  // a denominator byte of 32 or more wraps 2^n to 0
  // A zero denominator has to give 0 here instead of being divided by.
  EXPECT_EQ(MIDIPlayer_GetMeasureLen(), 0);
  song->mTimeSignature = {6, 8};
  MIDIPlayer_StartPlay();
  Timer()->Fire();
  // 100 s would be 96,000 ticks at this tempo. The alarm for 4000 is never fired, so the player is
  // still active and the position has to be limited by the query.
  real->mNow += 100'000'000;  // long after the song's end: the position stops at the length
  MIDIPlayer_GetPositionAndLength(&pos, &total);
  EXPECT_EQ(total, 4000);
  EXPECT_EQ(pos, 4000);
  MIDIPlayer_SetSong(nullptr);
}
