// The indexed song model.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <sys/resource.h>
#include <vector>

#include "platform/VyrError.h"
#include "song/IndSong.h"
#include "song/TrackCursor.h"
#include "support/RaisedCode.h"

namespace {

// At namespace scope these bytes outlive every event made from them.
const unsigned char kNote[2] = {60, 100};

/// An event with its kind's data bytes (a note's two, none for others).
MEvent EventAt(int32_t date, unsigned char status = 0x90) {
  // Bits 4 to 6 of the status pick the length: 0x90 gives index 1 and 0xC0 index 4. From 0xF0 up
  // the kind has no fixed length here, so the event gets no data.
  return MEvent{date, status, static_cast<int16_t>(status < 0xF0 ? kVoiceMsgLens[(status >> 4) & 7] : 0), kNote};
}

struct Stored {
  int32_t date;
  unsigned char status;
  std::vector<unsigned char> data;
  bool operator==(const Stored&) const = default;
};

// Copies mDataLen bytes into a vector of its own, so comparing two Stored values compares
// contents, not addresses.
Stored Copy(const MEvent& e) { return {e.mDate, e.mStatus, {e.DataPtr(), e.DataPtr() + e.mDataLen}}; }

// GoogleTest prints a failed comparison with this. The status is cast because an unsigned char
// would print as a character, and the data are shown by length only.
std::ostream& operator<<(std::ostream& os, const Stored& s) {
  return os << "date " << s.date << " status " << int(s.status) << " length " << s.data.size();
}

}  // namespace

TEST(IndTrack, FreshTrack) {
  IndTrack track(nullptr);
  // A new track holds no storage; the handle is null until something is added.
  EXPECT_EQ(track.mEventH, nullptr);
  EXPECT_EQ(track.mNEvents, 0);
  EXPECT_EQ(track.mChannel, -1);
  EXPECT_EQ(track.mDrawIt, 1);
  EXPECT_EQ(track.mIsInvisible, 0);
  EXPECT_EQ(track.GetLastDate(), 0);
  EXPECT_TRUE(track.GetName().IsEmpty());
}

TEST(IndTrack, EventsReadBackAsStored) {
  // Every kind of packing, repeated past several position-index entries and read
  // both at random and in order from every index.
  std::vector<unsigned char> longText(129, 't'), sysex(256, 0x11);
  longText[0] = 0x01;  // a text of 127 bytes, the longest kept whole
  longText[1] = 0x7F;
  const std::vector<std::pair<unsigned char, std::vector<unsigned char>>> kinds = {
      {0x90, {60, 100}},
      {0xC3, {5}},
      {0xE1, {0, 64}},
      {0x90, {60}},                       // a channel message shorter than its kind's
      {0xC0, {1, 2, 3}},                  // and one longer
      {0xB0, {}},
      {0xFF, {0x2F, 0x00}},
      {0xFF, longText},
      {0xF0, sysex},
      {0xF8, {}},
  };
  // The deltas sit on both sides of 7 and 14 bits, where a variable-length number grows by a byte.
  // Eight deltas against ten kinds make 40 different pairs, so 300 events run through the cycle
  // more than seven times.
  const int32_t deltas[] = {0, 1, 127, 128, 16383, 16384, 0, 3};
  IndTrack track(nullptr);
  std::vector<Stored> expected;
  int32_t date = 0;
  for (int32_t i = 0; i < 300; ++i) {
    date += deltas[i % 8];
    const auto& [status, data] = kinds[size_t(i) % kinds.size()];
    ASSERT_TRUE(track.AddEvent(MEvent{date, status, int16_t(data.size()), data.data()}));
    expected.push_back({date, status, data});
  }
  // The dates so far add up to 1222218, so this event is 2146261429 after the one before and takes
  // the date to its upper limit.
  const Stored last{INT32_MAX, 0xFF, {0x2F, 0x00}};
  ASSERT_TRUE(track.AddEvent(MEvent{last.date, last.status, 2, last.data.data()}));
  expected.push_back(last);

  ASSERT_EQ(track.mNEvents, int32_t(expected.size()));
  EXPECT_EQ(track.GetLastDate(), INT32_MAX);
  for (int32_t i = 0; i < track.mNEvents; ++i) EXPECT_EQ(Copy(track.GetEvent(i)), expected[size_t(i)]) << i;
  // A cursor opened at any index must give the same events as GetEvent. The final check on i
  // catches a cursor that ends too early.
  for (int32_t start : {0, 1, 63, 64, 65, 200, track.mNEvents - 1}) {
    int32_t i = start;
    for (TrackCursor c(track, start); !c.AtEnd(); c.Next(), ++i) {
      ASSERT_EQ(c.Index(), i);
      EXPECT_EQ(Copy(c.Event()), expected[size_t(i)]) << "from " << start << " at " << i;
    }
    EXPECT_EQ(i, track.mNEvents);
  }
  // The event count is a valid start that is at its end at once; only reading an event there
  // raises.
  TrackCursor end(track, track.mNEvents);
  EXPECT_TRUE(end.AtEnd());
  EXPECT_EQ(RaisedCode([&] { end.Event(); }), kErrNilPointer);
}

TEST(IndTrack, EventDataAreCopied) {
  IndTrack track(nullptr);
  unsigned char text[12] = "lyric text!";
  // sizeof counts the closing zero, so 12 bytes are stored. They are kept as given, although they
  // do not form a proper meta event.
  ASSERT_TRUE(track.AddEvent(MEvent{10, 0xFF, sizeof text, text}));
  text[0] = 'X';
  EXPECT_EQ(std::memcmp(track.GetEvent(0).DataPtr(), "lyric text!", sizeof text), 0);
}

// With sup set the result is the first event at or after the date; without it, the last event
// before the date, or -1 if there is none. For date 10 these are 1 and 0. Two cases break the
// pattern: a date past the last event gives the event count either way, and a negative date gives
// -1 either way.
TEST(IndTrack, FindDateIndex) {
  IndTrack track(nullptr);
  for (int32_t d : {0, 10, 10, 10, 20}) ASSERT_TRUE(track.AddEvent(EventAt(d)));
  struct Case {
    int32_t date;
    int16_t sup;
    int32_t index;
  };
  const Case cases[] = {{10, 1, 1}, {10, 0, 0}, {5, 1, 1},  {0, 1, 0},   {0, 0, -1}, {20, 1, 4},
                        {21, 1, 5}, {21, 0, 5}, {-1, 1, -1}, {-1, 0, -1}, {20, 0, 3}, {19, 1, 4}};
  for (const Case& c : cases)
    EXPECT_EQ(track.FindDateIndex(c.date, c.sup), c.index) << c.date << (c.sup ? " sup" : " inf");

  IndTrack empty(nullptr);
  // An empty track answers -1 with sup and 0 without, so neither result may be used as an index
  // unchecked.
  EXPECT_EQ(empty.FindDateIndex(5, 1), -1);
  EXPECT_EQ(empty.FindDateIndex(5, 0), 0);
}

TEST(IndTrack, FindDateIndexAcrossIndexEntries) {
  // Runs of equal dates that straddle the position index's entries, and gaps.
  IndTrack track(nullptr);
  std::vector<int32_t> dates;
  // Five runs of 100 equal dates (0, 10, 20, 30, 40), then runs of 7 that are 3 apart, from 50 up
  // to 263.
  for (int32_t i = 0; i < 1000; ++i) dates.push_back(i < 500 ? i / 100 * 10 : 50 + (i - 500) / 7 * 3);
  for (int32_t d : dates) ASSERT_TRUE(track.AddEvent(EventAt(d)));
  for (int32_t date = 0; date <= dates.back() + 1; ++date) {
    // A plain search over the list of dates gives the expected answer for each date, including
    // those that fall in gaps and one past the end.
    const int32_t first = int32_t(std::lower_bound(dates.begin(), dates.end(), date) - dates.begin());
    EXPECT_EQ(track.FindDateIndex(date, 1), first) << date;
    EXPECT_EQ(track.FindDateIndex(date, 0), date > dates.back() ? track.mNEvents : first - 1) << date;
  }
}

TEST(IndTrack, StorageThatCannotGrow) {
  // A size the allocator refuses (past 32 bits here) sets mMemFull; the events
  // held stay.
  IndTrack track(nullptr);
  ASSERT_TRUE(track.AddEvent(EventAt(0)));
  EXPECT_FALSE(track.Reserve(int64_t{1} << 32));
  EXPECT_EQ(track.mMemFull, 1);
  EXPECT_EQ(track.mNEvents, 1);
  EXPECT_EQ(track.GetEvent(0).mDate, 0);
  // Clear also takes back the memory-full mark, so the track can be filled again.
  track.Clear();
  EXPECT_EQ(track.mMemFull, 0);
  EXPECT_EQ(track.mEventH, nullptr);
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VYR_NO_ADDRESS_LIMIT 1  // the sanitizers reserve more address space than any limit allows
#endif

#ifndef VYR_NO_ADDRESS_LIMIT
// Runs in a child process whose address space is capped 64 MB above its size: a
// 380 MB block is refused by the allocator and MemError reports it.
[[noreturn]] void GrowUnderAnAddressLimit() {
  IndTrack track(nullptr);
  // The exit code tells the parent what happened: 1 when the first event was refused, 2 when the
  // limit could not be set, 3 when the outcome was wrong and 0 for success. The event goes in
  // before the limit so that there is something to keep.
  if (!track.AddEvent(EventAt(0))) std::_Exit(1);
  long pages = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
    std::fclose(f);
  }
  // The first number in statm is the process size in pages, turned into bytes here at 4096 a page.
  const rlim_t cap = static_cast<rlim_t>(pages) * 4096 + (rlim_t{64} << 20);
  const rlimit limit{cap, cap};
  if (pages == 0 || setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(2);
  const bool grew = track.Reserve(380'000'000);
  const bool kept = track.mMemFull == 1 && track.mNEvents == 1 && track.GetEvent(0).mDate == 0;
  std::_Exit(!grew && kept ? 0 : 3);
}
#endif

TEST(IndTrack, RefusedAllocationSetsMemFull) {
#ifdef VYR_NO_ADDRESS_LIMIT
  GTEST_SKIP() << "address-space limits do not mix with sanitizers";
#else
  // The limit stays in force for the rest of a process, so it is set in a child and the other
  // tests keep their memory.
  EXPECT_EXIT(GrowUnderAnAddressLimit(), ::testing::ExitedWithCode(0), "");
#endif
}

// Dates may repeat but not go down, the status needs its top bit and the length may not be
// negative. A refused event changes nothing: the count stays 2 and the last date 10.
TEST(IndTrack, AddEventOrder) {
  IndTrack track(nullptr);
  EXPECT_EQ(RaisedCode([&] { track.AddEvent(EventAt(-1)); }), kErrAssert);  // empty: last date 0
  ASSERT_TRUE(track.AddEvent(EventAt(10, 0x90)));
  ASSERT_TRUE(track.AddEvent(EventAt(10, 0x80)));  // equal date: after the first
  EXPECT_EQ(track.GetEvent(1).mStatus, 0x80);
  EXPECT_EQ(RaisedCode([&] { track.AddEvent(EventAt(9)); }), kErrAssert);
  EXPECT_EQ(RaisedCode([&] { track.AddEvent(EventAt(10, 0x7F)); }), kErrAssert);  // no status bit
  EXPECT_EQ(RaisedCode([&] { track.AddEvent(MEvent{10, 0xFF, -1, kNote}); }), kErrAssert);
  EXPECT_EQ(track.mNEvents, 2);
  EXPECT_EQ(track.GetLastDate(), 10);
  EXPECT_EQ(RaisedCode([&] { track.GetEvent(2); }), kErrNilPointer);
  EXPECT_EQ(RaisedCode([&] { track.GetEvent(-1); }), kErrNilPointer);
}

TEST(IndTrack, ClearReleasesEverything) {
  IndTrack track(nullptr);
  const unsigned char text[20] = {0x01, 18};
  ASSERT_TRUE(track.AddEvent(MEvent{5, 0xFF, 20, text}));
  track.AddChannel(3);
  track.SetName(LStr255("name"));
  track.Clear();
  EXPECT_EQ(track.mEventH, nullptr);
  EXPECT_EQ(track.mNEvents, 0);
  EXPECT_EQ(track.GetLastDate(), 0);
  EXPECT_EQ(track.mChannel, -1);
  EXPECT_TRUE(track.GetName().IsEmpty());
  // Date 3 is earlier than the cleared event's 5; it is accepted because Clear put the last date
  // back to 0.
  ASSERT_TRUE(track.AddEvent(EventAt(3)));  // usable again
  EXPECT_EQ(track.GetEvent(0).mDate, 3);
}

TEST(IndTrack, ChannelSummary) {
  struct Case {
    std::vector<int16_t> chans;
    int16_t summary;
  };
  // Once two different channels have been seen the summary stays -2, even if the first one comes
  // again, as in 3, 5, 3.
  const Case cases[] = {{{}, -1}, {{3, 3, 3}, 3}, {{3, 5}, -2}, {{3, 5, 3}, -2}, {{0, 9}, -2}};
  for (const Case& c : cases) {
    IndTrack track(nullptr);
    for (int16_t ch : c.chans) track.AddChannel(ch);
    EXPECT_EQ(track.mChannel, c.summary);
  }
  IndTrack track(nullptr);
  EXPECT_EQ(RaisedCode([&] { track.AddChannel(-1); }), kErrAssert);
}

// The list holds 128 entries and is numbered from 1. The last two of the 130 are dropped without
// an error, so entry 128 is program 127.
TEST(IndTrack, ProgramList) {
  IndTrack track(nullptr);
  for (int16_t i = 0; i < 130; ++i) track.AddProg(SProgInfo{static_cast<int16_t>(i % 16), i});
  EXPECT_EQ(track.GetNumProgs(), 128);
  EXPECT_EQ(track.GetProg(1).prog, 0);
  EXPECT_EQ(track.GetProg(128).prog, 127);
  EXPECT_EQ(RaisedCode([&] { track.GetProg(0); }), kErrAssert);
  EXPECT_EQ(RaisedCode([&] { track.GetProg(129); }), kErrAssert);
}

// Drops what was gathered about the track, such as its program list, but not the events, unlike
// Clear.
TEST(IndTrack, ResetInfoKeepsEvents) {
  IndTrack track(nullptr);
  track.AddEvent(EventAt(0));
  track.AddProg(SProgInfo{0, 1});
  track.ResetInfo();
  EXPECT_EQ(track.mNEvents, 1);
  EXPECT_EQ(track.GetNumProgs(), 0);
}

TEST(IndTrack, PlayLock) {
  IndTrack track(nullptr);
  track.LockPlay();
  EXPECT_EQ(track.mPlaying, 1);
  track.UnlockPlay();
  EXPECT_EQ(track.mPlaying, 0);
}

TEST(IndSong, FreshAndCleared) {
  IndSong song;
  // The first pass checks a new song, the second the same song after Clear.
  for (int pass = 0; pass < 2; ++pass) {
    EXPECT_EQ(song.GetNumTracks(), 0);
    EXPECT_EQ(song.GetDivision(), -1);
    EXPECT_EQ(song.GetTempo(), 500000);
    EXPECT_EQ(song.GetTimeSignature().num, 4);
    EXPECT_EQ(song.GetTimeSignature().den, 4);
    EXPECT_EQ(song.GetFormat(), 0);
    EXPECT_EQ(song.mKarVirtualTrack, nullptr);
    song.Clear();
  }
}

TEST(IndSong, TracksAndLastDate) {
  IndSong song;
  auto* a = new IndTrack(&song);
  a->AddEvent(EventAt(40));
  auto* b = new IndTrack(&song);
  b->AddEvent(EventAt(90));
  // The events are in place before the track is added, and the song's last date follows from the
  // track's at that moment.
  song.AddTrack(a);
  EXPECT_EQ(song.GetLastDate(), 40);
  song.AddTrack(b);
  EXPECT_EQ(song.GetLastDate(), 90);
  EXPECT_EQ(song.GetTrack(0), a);
  // An index outside the table returns null here, whereas IndTrack::GetEvent raises.
  EXPECT_EQ(song.GetTrack(-1), nullptr);
  EXPECT_EQ(song.GetTrack(2), nullptr);
  song.mFormat = 1;
  song.Clear();
  EXPECT_EQ(song.GetNumTracks(), 0);
  EXPECT_EQ(song.GetFormat(), 1);      // kept by Clear
  EXPECT_EQ(song.GetLastDate(), 90);  // kept by Clear
}

TEST(IndSong, TableHolds97Tracks) {
  IndSong song;
  for (int i = 0; i < kMaxSongTracks; ++i) song.AddTrack(new IndTrack(&song));
  auto* extra = new IndTrack(&song);
  EXPECT_EQ(RaisedCode([&] { song.AddTrack(extra); }), kErrAssert);
  // A refused track is not taken over by the song, so the caller still has to delete it.
  delete extra;
  EXPECT_EQ(song.GetNumTracks(), 97);
}
