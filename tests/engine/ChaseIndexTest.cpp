// A seek that starts from the index's snapshots sends exactly what a replay of
// the whole song before the position sends: an index wider than its song keeps
// only the empty state at date 0, so it is that replay.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <set>
#include <string>

#include "SongFixtures.h"
#include "engine/ChaseIndex.h"
#include "engine/IndReader.h"
#include "midi/smfwrite/Lcg.h"
#include "songload/SongLoader.h"
#include "song/TrackCursor.h"

using namespace songfix;

namespace {
constexpr int32_t kWhole = std::numeric_limits<int32_t>::max();

::testing::AssertionResult SameChase(const ChaseIndex& dense, const ChaseIndex& whole, IndReader& reader) {
  const ChaseMessages a = dense.At(reader), b = whole.At(reader);
  if (a.tempo == b.tempo && a.bytes == b.bytes) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "tempo " << a.tempo << " / " << b.tempo << ", " << a.bytes.size()
                                       << " / " << b.bytes.size() << " bytes";
}

/// Seeks to every event date, one tick after it and past the end; when
/// everyMessage, also stands after each message read from the start, where
/// the cursors split the events of one date.
void ExpectSameChaseEverywhere(IndSong& song, int32_t spacing, bool everyMessage) {
  const ChaseIndex dense(song, spacing), whole(song, kWhole);
  ASSERT_EQ(whole.SnapshotCount(), 1u);
  ASSERT_GT(dense.SnapshotCount(), 2u) << "the dense index must have snapshots to start from";
  std::set<int32_t> dates{song.GetLastDate() + 1};
  for (int16_t t = 0; t < song.GetNumTracks(); ++t)
    for (TrackCursor c(*song.GetTrack(t)); !c.AtEnd(); c.Next()) {
      dates.insert(c.Event().mDate);
      dates.insert(c.Event().mDate + 1);
    }
  IndReader reader;
  reader.SetSong(&song);
  for (int32_t date : dates) {
    reader.SetDate(date);
    ASSERT_TRUE(SameChase(dense, whole, reader)) << "seek to " << date;
  }
  if (!everyMessage) return;
  reader.Reset();
  unsigned char data[kMaxEventDataLen];
  for (int n = 1; !reader.IsSongCompleted(); ++n) {
    int16_t track, running;
    int32_t date, len;
    unsigned char status;
    reader.GetNextMessage(track, date, status, running, data, len);
    ASSERT_TRUE(SameChase(dense, whole, reader)) << "after message " << n << " (date " << date << ")";
  }
}

using smf::Lcg;

/// Tracks writing to the same three channels at the same few dates: banks and
/// programs, registered and non-registered selections with data entries,
/// chased and unchased controllers, bends, channel pressure, tempos and notes.
std::unique_ptr<IndSong> TangledSong(uint32_t seed) {
  static constexpr uint8_t kControllers[] = {0, 32, 6, 38, 98, 99, 100, 101, 101, 100, 7, 10, 64, 74};
  Lcg rng(seed);
  std::vector<std::vector<Ev>> tracks(4);
  for (auto& events : tracks) {
    int32_t date = 0;
    for (int i = 0; i < 120; ++i) {
      date += rng.Next(4) == 0 ? 10 : 0;
      const auto ch = uint8_t(rng.Next(3));
      switch (rng.Next(7)) {
        case 0: {
          const uint8_t id = kControllers[rng.Next(sizeof kControllers)];
          // Small values often: selections of parameter 0/0 to 0/5 and beyond.
          events.push_back({date, {uint8_t(0xB0 | ch), id, uint8_t(rng.Next(2) ? rng.Next(8) : rng.Next(128))}});
          break;
        }
        case 1: events.push_back({date, {uint8_t(0xC0 | ch), uint8_t(rng.Next(128))}}); break;
        case 2: events.push_back({date, {uint8_t(0xE0 | ch), uint8_t(rng.Next(128)), uint8_t(rng.Next(128))}}); break;
        case 3: events.push_back(Tempo(date, 300000 + rng.Next(400000))); break;
        case 4: events.push_back({date, {uint8_t(0xD0 | ch), uint8_t(rng.Next(128))}}); break;
        default: events.push_back(Note(date, ch, uint8_t(40 + rng.Next(40)), 90)); break;
      }
    }
  }
  return MakeSong(tracks);
}
}  // namespace

TEST(ChaseIndex, SnapshotsGiveTheWholeReplaysMessagesOnTangledSongs) {
  for (uint32_t seed = 1; seed <= 12; ++seed)
    for (int32_t spacing : {1, 7}) {
      SCOPED_TRACE("seed " + std::to_string(seed) + ", spacing " + std::to_string(spacing));
      auto song = TangledSong(seed);
      ExpectSameChaseEverywhere(*song, spacing, true);
    }
}

TEST(ChaseIndex, SnapshotsGiveTheWholeReplaysMessagesOnCorpusSongs) {
  for (const char* file : {"github-Natooz-MidiTok/tests/MIDIs_multitrack/Funkytown.mid",
                           "github-Natooz-MidiTok/tests/MIDIs_multitrack/Aicha.mid",
                           "github-Tonejs-Midi/test/midi/beethoven/symphony_7_2.mid"}) {
    SCOPED_TRACE(file);
    SongLoadResult loaded = LoadSongFromFile((std::string(VYR_CORPUS_DIR) + "/" + file).c_str());
    ASSERT_TRUE(loaded.built);
    ExpectSameChaseEverywhere(*loaded.song, 16, false);
  }
}

TEST(ChaseIndex, SnapshotsKeepTheirSpacingThroughTracksWithNothingToChase) {
  // A conductor with one tempo and a track of notes only: the notes still
  // count towards the spacing, so no seek replays much more than it.
  std::vector<Ev> notes;
  for (int32_t i = 0; i < 300'000; ++i) notes.push_back(Note(i, 0, 60, i % 2 ? 0 : 90));
  auto song = MakeSong({{Tempo(0, 400000)}, notes});
  const ChaseIndex index(*song, 65536);
  EXPECT_GE(index.SnapshotCount(), 4u);
  EXPECT_LE(index.SnapshotCount(), 6u);
}
