/*
 * Builds small songs in memory and checks how IndReader merges their tracks into one stream of
 * dated messages. A test binds a song with SetSong, positions the reader with Reset or SetDate,
 * then drains it through ReadAll and compares the tracks, dates or bytes that came out. Binding
 * alone does not load a first message, so the position is set again after each change of song.
 * Other tests cover the queries made with no song bound, long messages and the marks that Lock
 * leaves on the tracks.
 */
#include <gtest/gtest.h>

#include <vector>

#include "SongFixtures.h"
#include "engine/IndReader.h"
#include "platform/VyrError.h"

using songfix::Ev;
using songfix::MakeSong;
using songfix::Note;

namespace {
struct Delivered {
  int16_t track;
  int32_t date;
  std::vector<uint8_t> bytes;  // status then data
  bool operator==(const Delivered&) const = default;
};

// Drains the reader from its present position until GetNextMessage returns false, so the reader is
// left at the end of the song. The data come without the status byte, which is put in front here
// to make whole messages.
std::vector<Delivered> ReadAll(IndReader& r) {
  std::vector<Delivered> out;
  int16_t track, running;
  int32_t date, len;
  unsigned char status, data[kMaxEventDataLen];
  while (r.GetNextMessage(track, date, status, running, data, len)) {
    EXPECT_FALSE(running);
    Delivered d{track, date, {status}};
    d.bytes.insert(d.bytes.end(), data, data + len);
    out.push_back(d);
  }
  return out;
}

std::vector<std::pair<int16_t, int32_t>> TracksAndDates(const std::vector<Delivered>& v) {
  std::vector<std::pair<int16_t, int32_t>> out;
  for (const Delivered& d : v) out.push_back({d.track, d.date});
  return out;
}
}  // namespace

TEST(IndReader, MergeTakesEarliestDateAndLowestTrackOnTies) {
  auto song = MakeSong({{Note(0, 0, 60, 1), Note(10, 0, 61, 1), Note(10, 0, 62, 1), Note(30, 0, 63, 1)},
                        {Note(5, 1, 70, 1), Note(10, 1, 71, 1), Note(20, 1, 72, 1)},
                        {Note(10, 2, 80, 1), Note(10, 2, 81, 1)}});
  IndReader r;
  r.SetSong(song.get());
  r.Reset();
  EXPECT_EQ(r.GetNextDate(), 0);
  const auto got = ReadAll(r);
  // At date 10 all three tracks have events: track 0 gives both of its own before track 1 gives
  // one and track 2 gives two. The lowest track is thus emptied of a date before the next one gets
  // its turn.
  const std::vector<std::pair<int16_t, int32_t>> want = {
      {0, 0}, {1, 5}, {0, 10}, {0, 10}, {1, 10}, {2, 10}, {2, 10}, {1, 20}, {0, 30}};
  EXPECT_EQ(TracksAndDates(got), want);
  EXPECT_EQ(got[3].bytes, (std::vector<uint8_t>{0x90, 62, 1})) << "stored order within a track";
  EXPECT_TRUE(r.IsSongCompleted());
  EXPECT_EQ(r.GetNextDate(), kNoDate);
  // The current date stays at the last message delivered, while the next date has already become
  // kNoDate.
  EXPECT_EQ(r.GetCurDate(), 30);
}

TEST(IndReader, EmptyTracksAreCompletedAtOnce) {
  auto song = MakeSong({{}, {}});
  IndReader r;
  r.SetSong(song.get());
  r.Reset();
  EXPECT_TRUE(r.IsSongCompleted());
  EXPECT_EQ(r.GetNextDate(), kNoDate);
  EXPECT_TRUE(ReadAll(r).empty());
  EXPECT_TRUE(r.IsTrackEnded(0));
}

TEST(IndReader, SetDateCases) {
  // Track 0 ends at 10 exactly; track 1 goes on to 40; track 2 lies wholly at 0.
  auto song = MakeSong({{Note(0, 0, 60, 1), Note(10, 0, 61, 1)},
                        {Note(5, 1, 70, 1), Note(10, 1, 71, 1), Note(40, 1, 72, 1)},
                        {Note(0, 2, 80, 1)}});
  IndReader r;
  EXPECT_FALSE(r.SetDate(0)) << "no song";
  r.SetSong(song.get());
  struct Case {
    int32_t date;
    int32_t curAndNext;
    std::vector<std::pair<int16_t, int32_t>> delivered;
  };
  // SetDate lands on the first date at or after the one asked for, among tracks that end later
  // than it. For 7 that is 10: track 1's event at 5 is passed over, and track 0 still delivers its
  // event at 10 because its end lies beyond 7. Past the last date, 40, or below zero nothing is
  // left to deliver, yet the call still returns true.
  const Case cases[] = {
      {10, 10, {{1, 10}, {1, 40}}},  // track 0's events at its last date are skipped
      {0, 0, {{0, 0}, {1, 5}, {0, 10}, {1, 10}, {1, 40}}},  // exhausts track 2, wholly at 0
      {7, 10, {{0, 10}, {1, 10}, {1, 40}}},
      {41, kNoDate, {}},
      {-1, kNoDate, {}},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(r.SetDate(c.date));
    EXPECT_EQ(r.GetCurDate(), c.curAndNext) << c.date;
    EXPECT_EQ(r.GetNextDate(), c.curAndNext) << c.date;
    EXPECT_EQ(r.GetGlobalPosition(), c.curAndNext) << c.date;
    EXPECT_EQ(TracksAndDates(ReadAll(r)), c.delivered) << c.date;
  }
  r.Reset();  // Reset, unlike SetDate(0), delivers the events at date 0
  // All events of the three tracks: 2 + 3 + 1.
  EXPECT_EQ(ReadAll(r).size(), 6u);
}

TEST(IndReader, SetSongWithoutResetKeepsTheOldNextMessage) {
  auto a = MakeSong({{Note(3, 0, 60, 1)}});
  auto b = MakeSong({{Note(7, 0, 60, 1)}});
  IndReader r;
  r.SetSong(a.get());
  r.Reset();
  r.SetSong(b.get());
  // Reset had already fetched the message at 3 from the first song, and SetSong leaves it in
  // place; the second Reset replaces it with the one at 7.
  EXPECT_EQ(r.GetNextDate(), 3);
  r.Reset();
  EXPECT_EQ(r.GetNextDate(), 7);
}

TEST(IndReader, RemoveSongThenSetSongAndUnboundQueries) {
  auto a = MakeSong({{Note(3, 0, 60, 1)}, {Note(4, 0, 60, 1)}});
  auto b = MakeSong({{Note(7, 0, 60, 1)}});
  IndReader r;
  r.SetSong(a.get());
  r.Reset();
  r.RemoveSong();  // cursors stay allocated until SetSong frees them (ASan checks once)
  EXPECT_TRUE(r.IsSongCompleted());
  EXPECT_EQ(r.GetTotalLength(), 0);
  EXPECT_EQ(r.GetGlobalPosition(), 0);
  EXPECT_EQ(r.GetTrackLength(0), 0);
  EXPECT_EQ(r.GetTrackPosition(0), 0);
  EXPECT_TRUE(r.IsTrackEnded(0));
  r.SetSong(b.get());
  r.Reset();
  EXPECT_EQ(r.GetTotalLength(), 7);
  EXPECT_EQ(r.GetTrackLength(0), 1);
  // The new song has one track, so index 1 must give 0 and not the length left from the two-track
  // song.
  EXPECT_EQ(r.GetTrackLength(1), 0);
  EXPECT_EQ(r.GetReadError(), 0);
}

TEST(IndReader, LongDataIsCopiedWhole) {
  std::vector<uint8_t> sysex{0xF0};
  // The mask keeps each data byte below 0x80, as system exclusive data must be. With the status
  // byte the message is 257 bytes long, more than a one-byte length could hold.
  for (int i = 0; i < 256; ++i) sysex.push_back(uint8_t(i & 0x7F));
  auto song = MakeSong({{Ev{0, sysex}, songfix::Meta(0, 0x01, {'h', 'i', '!', '!', '!', '!', '!'})}});
  IndReader r;
  r.SetSong(song.get());
  r.Reset();
  const auto got = ReadAll(r);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].bytes, sysex);
  // 0xFF, the type, the length byte and 7 bytes of payload make 10.
  EXPECT_EQ(got[1].bytes.size(), 10u);
  EXPECT_EQ(got[1].bytes[0], 0xFF);
}

TEST(IndReader, LockMarksTracksAsPlayed) {
  auto song = MakeSong({{Note(0, 0, 60, 1)}, {}});
  IndReader r;
  r.SetSong(song.get());
  r.Lock();
  EXPECT_EQ(song->GetTrack(0)->mPlaying, 1);
  // A track without events is marked as well.
  EXPECT_EQ(song->GetTrack(1)->mPlaying, 1);
  r.Unlock();
  EXPECT_EQ(song->GetTrack(1)->mPlaying, 0);
}
