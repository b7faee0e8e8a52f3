/*
 * Plays a short multi-track song through RealEngine and compares what the device and the karaoke
 * listener receive with a list built separately from the loaded song. That list sorts events by
 * date, track and stored position and splits karaoke records from device messages. The device must
 * then get the stop sequence when the song ends by itself. A second test unbinds the song partway
 * and destroys it, so the engine has to release its notes and let go of the song first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include "EngineFixture.h"
#include "PlaybackDriver.h"
#include "support/SmfBytes.h"
#include "song/TrackCursor.h"

namespace {
// A multi-track song at a fast tempo (5 ms per quarter note): chords and
// running notes on several channels, a tempo change, lyrics for a karaoke track.
smf::Bytes FastSong() {
  smf::Track conductor;
  // With 96 ticks per quarter, 480 ticks at 5 ms per quarter take 25 ms. The remaining 288 or so
  // ticks at 4 ms take about 12 ms, so the test stays short.
  conductor.Tempo(0, 5000).TimeSig(0, 3, 2).Tempo(480, 4000).End(96);
  smf::Track melody, bass, lyrics;
  for (int i = 0; i < 64; ++i) {
    // At i = 40 both notes are 64 (60 + 4 and 64 + 0), so one note is struck twice and released
    // twice.
    melody.NoteOn(i == 0 ? 0 : 6, 0, uint8_t(60 + i % 12), 100).NoteOn(0, 0, uint8_t(64 + i % 5), 90);
    // One note ends with a note-off and the other with a note-on of velocity 0, so both ways of
    // releasing are covered.
    melody.NoteOff(6, 0, uint8_t(60 + i % 12)).NoteOn(0, 0, uint8_t(64 + i % 5), 0);
  }
  for (int i = 0; i < 32; ++i)
    bass.Program(0, 9, 1).NoteOn(0, 9, 36, 127).NoteOff(24, 9, 36).Controller(0, 1, 7, uint8_t(i * 3));
  lyrics.Text(0, 1, "@KMIDI KARAOKE FILE");
  for (int i = 0; i < 20; ++i) lyrics.Text(i == 0 ? 0 : 24, 1, i % 4 == 0 ? "\\La" : "la");
  return smf::File(1, 96).Add(conductor).Add(melody.End()).Add(lyrics.End()).Add(bass.End()).ToBytes();
}

/// Every non-meta event of the song in merge order: date, then track, then
/// stored order (a stable sort by date and track).
std::vector<Msg> ExpectedMessages(const IndSong& song, std::vector<Msg>* karaoke) {
  // The stored index is part of the key because the sort below is not stable by itself; it keeps
  // events of one track and date in their stored order.
  std::vector<std::tuple<int32_t, int16_t, int32_t, Msg>> all;
  for (int16_t t = 0; t < song.GetNumTracks(); ++t) {
    IndTrack* track = song.GetTrack(t);
    for (TrackCursor c(*track); !c.AtEnd(); c.Next()) {
      const MEvent& e = c.Event();
      Msg bytes{e.mStatus};
      const auto data = smf::EventData(e);
      bytes.insert(bytes.end(), data.begin(), data.end());
      all.push_back({e.mDate, t, c.Index(), bytes});
    }
  }
  std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) {
    return std::tie(std::get<0>(a), std::get<1>(a), std::get<2>(a)) <
           std::tie(std::get<0>(b), std::get<1>(b), std::get<2>(b));
  });
  std::vector<Msg> out;
  for (const auto& [date, t, i, bytes] : all) {
    // Meta events stay off the device. Only type 0x70 with a length of 10 is expected on the
    // karaoke side, led by its kind byte.
    if (bytes[0] != 0xFF) {
      out.push_back(bytes);
    } else if (bytes[1] == 0x70 && bytes[2] == 10) {
      Msg k{kKaraokeMsgKind};
      k.insert(k.end(), bytes.begin() + 3, bytes.begin() + 13);  // the record; text may follow
      karaoke->push_back(k);
    }
  }
  return out;
}
}  // namespace

TEST(EnginePlayback, FastSongPlaysEveryEventOnceInOrderAndStopsByItself) {
  RealEngine engine;
  auto* dev = new RecordingDevice;
  MIDIPlayer_SetDevice(dev);
  BroadcastLog log;
  KaraokeDrain drain;
  MIDIPlayer_AddListener(&log);
  MIDIPlayer_AddKaraokeListener(&drain);

  SongLoadResult loaded = smf::Load(FastSong());
  IndSong* song = loaded.song.get();
  std::vector<Msg> wantKaraoke;
  std::vector<Msg> want = ExpectedMessages(*song, &wantKaraoke);
  ASSERT_GT(want.size(), 300u);
  ASSERT_FALSE(wantKaraoke.empty()) << "the song should have a karaoke track";
  const std::vector<Msg> stop = StopSequence();
  want.insert(want.end(), stop.begin(), stop.end());

  MIDIPlayer_SetSong(song);
  // Starting paused sends the start-up messages before playback, so they can be cleared and the
  // record from Restart on holds only the song and its stop.
  MIDIPlayer_StartPlayPaused();
  dev->Clear();
  log.Take();
  MIDIPlayer_Restart();
  ASSERT_TRUE(RealEngine::RunUntilStopped(60000));

  EXPECT_EQ(dev->Messages(), want);
  EXPECT_EQ(dev->SoundingNotes(), 0);
  EXPECT_EQ(drain.Messages(), wantKaraoke);
  const auto heard = log.Take();
  const int32_t S = msg_PlayerStateChanged, X = msg_PlayerStopped;
  ASSERT_EQ(std::count(heard.begin(), heard.end(), X), 1);
  const auto stopAt = std::find(heard.begin(), heard.end(), X);
  // This must hold before the entry ahead of the stop is read below.
  ASSERT_NE(stopAt, heard.begin());
  EXPECT_EQ(*(stopAt - 1), S) << "40001 then 40005";
  EXPECT_EQ(heard.front(), S) << "the resume";
  MIDIPlayer_SetSong(nullptr);
}

TEST(EnginePlayback, RemovingTheSongMidwayLeavesNoNoteSounding) {
  RealEngine engine;
  auto* dev = new RecordingDevice;
  MIDIPlayer_SetDevice(dev);
  SongLoadResult loaded = smf::Load(FastSong());
  MIDIPlayer_SetSong(loaded.song.get());
  MIDIPlayer_StartPlay();
  // The song may end by itself within these passes, so the state is checked again after each Task
  // before waiting.
  for (int i = 0; i < 5 && MIDIPlayer_Active(); ++i) {
    MIDIPlayer_Task();
    if (MIDIPlayer_Active()) MIDIPlayer_WaitForWork(10);  // a stopped engine sleeps for good
  }
  MIDIPlayer_SetSong(nullptr);
  loaded.song.reset();  // the engine must no longer touch it
  EXPECT_EQ(dev->SoundingNotes(), 0);
  EXPECT_FALSE(MIDIPlayer_Active());
}
