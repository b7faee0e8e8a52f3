// The indexed song model.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <sys/resource.h>

#include "platform/VyrError.h"
#include "song/IndSong.h"
#include "support/RaisedCode.h"

namespace {

MEvent EventAt(int32_t date, unsigned char status = 0x90) {
  MEvent e;
  std::memset(&e, 0, sizeof e);
  e.mDate = date;
  e.mStatus = status;
  e.mOther = -1;
  return e;
}


}  // namespace

TEST(IndTrack, FreshTrack) {
  IndTrack track(nullptr);
  EXPECT_EQ(track.mEventH, nullptr);
  EXPECT_EQ(track.mNEvents, 0);
  EXPECT_EQ(track.mCapacity, 0);
  EXPECT_EQ(track.mChannel, -1);
  EXPECT_EQ(track.mDrawIt, 1);
  EXPECT_EQ(track.mIsInvisible, 0);
  EXPECT_EQ(track.GetLastDate(), 0);
  EXPECT_TRUE(track.GetName().IsEmpty());
}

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
  EXPECT_EQ(empty.FindDateIndex(5, 1), -1);
  EXPECT_EQ(empty.FindDateIndex(5, 0), 0);
}

TEST(IndTrack, ArrayGrowsIn4096RecordSteps) {
  IndTrack track(nullptr);
  ASSERT_TRUE(track.AddEvent(EventAt(0)));
  EXPECT_EQ(track.mCapacity, 4096);
  EXPECT_EQ(GetHandleSize(track.mEventH), int32_t{(4096 + 10) * sizeof(MEvent)});
  for (int32_t i = 1; i < 4095; ++i) ASSERT_TRUE(track.AddEvent(EventAt(i)));
  EXPECT_EQ(track.mCapacity, 4096);
  ASSERT_TRUE(track.AddEvent(EventAt(4095)));  // the 4096th
  EXPECT_EQ(track.mCapacity, 8192);
  track.AdjustCapacity();
  EXPECT_EQ(track.mCapacity, 4096);
  EXPECT_EQ(GetHandleSize(track.mEventH), int32_t{4106 * sizeof(MEvent)});
  EXPECT_EQ(int32_t{track.GetEvent(4095)->mDate}, 4095);

  // Shrinking happens only when the count falls more than 4096 below the capacity.
  ASSERT_TRUE(track.SetNumEvents(10));
  EXPECT_EQ(track.mCapacity, 4096);
  ASSERT_TRUE(track.SetCapacity(9000));
  ASSERT_TRUE(track.SetNumEvents(10));
  EXPECT_EQ(track.mCapacity, 10);
}

TEST(IndTrack, ArrayThatCannotGrow) {
  // A size the allocator refuses (past 32 bits here) sets mMemFull; the unchanged
  // array's spare records stay usable.
  IndTrack track(nullptr);
  ASSERT_TRUE(track.AddEvent(EventAt(0)));
  EXPECT_FALSE(track.SetCapacity(0x7FFFFFF0));
  EXPECT_EQ(track.mMemFull, 1);
  EXPECT_EQ(track.mCapacity, 4106);
  EXPECT_EQ(track.mNEvents, 1);
  EXPECT_EQ(int32_t{track.GetEvent(0)->mDate}, 0);

  EXPECT_FALSE(track.SetNumEvents(0x7FFFFFF0));
  EXPECT_EQ(track.mNEvents, 1);
  EXPECT_EQ(track.mMemFull, 1);

  ASSERT_TRUE(track.SetCapacity(100));
  EXPECT_EQ(track.mMemFull, 0);
  track.Clear();
  EXPECT_EQ(track.mMemFull, 0);
  EXPECT_EQ(track.mEventH, nullptr);
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VYR_NO_ADDRESS_LIMIT 1  // the sanitizers reserve more address space than any limit allows
#endif

#ifndef VYR_NO_ADDRESS_LIMIT
// Runs in a child process whose address space is capped 64 MB above its size: a
// 380 MB array is refused by the allocator and MemError reports it.
[[noreturn]] void GrowUnderAnAddressLimit() {
  IndTrack track(nullptr);
  if (!track.AddEvent(EventAt(0))) std::_Exit(1);
  long pages = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
    std::fclose(f);
  }
  const rlim_t cap = static_cast<rlim_t>(pages) * 4096 + (rlim_t{64} << 20);
  const rlimit limit{cap, cap};
  if (pages == 0 || setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(2);
  const bool grew = track.SetCapacity(20'000'000);
  const bool kept = track.mMemFull == 1 && track.mCapacity == 4106 && track.GetEvent(0)->mDate == 0;
  std::_Exit(!grew && kept ? 0 : 3);
}
#endif

TEST(IndTrack, RefusedAllocationSetsMemFull) {
#ifdef VYR_NO_ADDRESS_LIMIT
  GTEST_SKIP() << "address-space limits do not mix with sanitizers";
#else
  EXPECT_EXIT(GrowUnderAnAddressLimit(), ::testing::ExitedWithCode(0), "");
#endif
}

TEST(IndTrack, AddEventOrFreeKeepsOrReleasesTheBlock) {
  IndTrack track(nullptr);
  const unsigned char text[12] = "lyric text!";
  MEvent kept = EventAt(10, 0xFF);
  ASSERT_TRUE(kept.SetPrm(sizeof text, text, &track));
  ASSERT_TRUE(track.AddEventOrFree(kept));
  EXPECT_EQ(int32_t{track.GetEvent(0)->mDataLen}, int32_t(sizeof text)) << "the track owns the block now";
  EXPECT_EQ(std::memcmp(track.GetEvent(0)->DataPtr(), text, sizeof text), 0);

  MEvent refused = EventAt(9, 0xFF);  // before the last date: AddEvent raises
  ASSERT_TRUE(refused.SetPrm(sizeof text, text, &track));
  EXPECT_EQ(RaisedCode([&] { track.AddEventOrFree(refused); }), kErrAssert);
  EXPECT_EQ(int32_t{refused.mDataLen}, 0) << "its block was released";
  EXPECT_EQ(track.mNEvents, 1);
}

TEST(IndTrack, ReservedRoomIsFilledWithoutResizing) {
  IndTrack track(nullptr);
  ASSERT_TRUE(track.SetCapacity(3));
  const Ptr block = *track.mEventH;
  const unsigned char text[12] = "lyric text!";
  for (int32_t date : {0, 5, 5}) {
    MEvent e = EventAt(date, 0xFF);
    ASSERT_TRUE(e.SetPrm(sizeof text, text, &track));
    ASSERT_TRUE(track.AddReservedOrFree(e));
  }
  EXPECT_EQ(track.mNEvents, 3);
  EXPECT_EQ(track.mCapacity, 3) << "AddEvent would have grown it as the count reached it";
  EXPECT_EQ(*track.mEventH, block);
  track.AdjustCapacity();  // already the size it would shrink to
  EXPECT_EQ(*track.mEventH, block);
  EXPECT_EQ(GetHandleSize(track.mEventH), int32_t{13 * sizeof(MEvent)});
  EXPECT_EQ(std::memcmp(track.GetEvent(2)->DataPtr(), text, sizeof text), 0);

  // Past the reserved room, and out of order, AddEventOrFree's rules apply.
  MEvent late = EventAt(6);
  ASSERT_TRUE(track.AddReservedOrFree(late));
  EXPECT_EQ(track.mCapacity, 3 + 4096);
  MEvent early = EventAt(1, 0xFF);
  ASSERT_TRUE(early.SetPrm(sizeof text, text, &track));
  EXPECT_EQ(RaisedCode([&] { track.AddReservedOrFree(early); }), kErrAssert);
  EXPECT_EQ(int32_t{early.mDataLen}, 0) << "its block was released";
  EXPECT_EQ(track.mNEvents, 4);
}

TEST(IndTrack, AddEventOrder) {
  IndTrack track(nullptr);
  EXPECT_EQ(RaisedCode([&] { track.AddEvent(EventAt(-1)); }), kErrAssert);  // empty: last date 0
  ASSERT_TRUE(track.AddEvent(EventAt(10, 0x90)));
  ASSERT_TRUE(track.AddEvent(EventAt(10, 0x80)));  // equal date: after the first
  EXPECT_EQ(track.GetEvent(1)->mStatus, 0x80);
  EXPECT_EQ(RaisedCode([&] { track.AddEvent(EventAt(9)); }), kErrAssert);
  EXPECT_EQ(track.mNEvents, 2);
  EXPECT_EQ(track.GetLastDate(), 10);
  EXPECT_EQ(RaisedCode([&] { track.GetEvent(2); }), kErrNilPointer);
  EXPECT_EQ(RaisedCode([&] { track.GetEvent(-1); }), kErrNilPointer);
}

TEST(IndTrack, ClearReleasesEverything) {
  IndTrack track(nullptr);
  MEvent e = EventAt(5, 0xFF);
  const unsigned char text[20] = {0x01, 18};
  ASSERT_TRUE(e.SetPrm(20, text, &track));
  ASSERT_TRUE(track.AddEvent(e));  // the track owns the block now
  track.AddChannel(3);
  track.SetName(LStr255("name"));
  track.Clear();
  EXPECT_EQ(track.mEventH, nullptr);
  EXPECT_EQ(track.GetLastDate(), 0);
  EXPECT_EQ(track.mChannel, -1);
  EXPECT_TRUE(track.GetName().IsEmpty());
}

TEST(IndTrack, ChannelSummary) {
  struct Case {
    std::vector<int16_t> chans;
    int16_t summary;
  };
  const Case cases[] = {{{}, -1}, {{3, 3, 3}, 3}, {{3, 5}, -2}, {{3, 5, 3}, -2}, {{0, 9}, -2}};
  for (const Case& c : cases) {
    IndTrack track(nullptr);
    for (int16_t ch : c.chans) track.AddChannel(ch);
    EXPECT_EQ(track.mChannel, c.summary);
  }
  IndTrack track(nullptr);
  EXPECT_EQ(RaisedCode([&] { track.AddChannel(-1); }), kErrAssert);
}

TEST(IndTrack, ProgramList) {
  IndTrack track(nullptr);
  for (int16_t i = 0; i < 130; ++i) track.AddProg(SProgInfo{static_cast<int16_t>(i % 16), i});
  EXPECT_EQ(track.GetNumProgs(), 128);
  EXPECT_EQ(track.GetProg(1).prog, 0);
  EXPECT_EQ(track.GetProg(128).prog, 127);
  EXPECT_EQ(RaisedCode([&] { track.GetProg(0); }), kErrAssert);
  EXPECT_EQ(RaisedCode([&] { track.GetProg(129); }), kErrAssert);
}

TEST(IndTrack, ResetInfoUnpairsButKeepsEvents) {
  IndTrack track(nullptr);
  MEvent e = EventAt(0);
  e.mOther = 1;
  track.AddEvent(e);
  track.AddProg(SProgInfo{0, 1});
  track.ResetInfo();
  EXPECT_EQ(track.mNEvents, 1);
  EXPECT_EQ(int32_t{track.GetEvent(0)->mOther}, -1);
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
  song.AddTrack(a);
  EXPECT_EQ(song.GetLastDate(), 40);
  song.AddTrack(b);
  EXPECT_EQ(song.GetLastDate(), 90);
  EXPECT_EQ(song.GetTrack(0), a);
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
  delete extra;
  EXPECT_EQ(song.GetNumTracks(), 97);
}
