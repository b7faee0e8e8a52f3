/*
 * Stores a track's events packed back to back in one growing block, each dated relative to the one
 * before. An event can be decoded only from its offset and the preceding date, so both are kept
 * for every 64th event; GetEvent and FindDateIndex start from such an entry and decode forward. A
 * builder may call Reserve before appending and AdjustCapacity after it.
 */
#include "IndTrack.h"

#include <algorithm>
#include <new>

#include "platform/VyrError.h"

namespace {
// Seven bits go in each byte and zero still takes one: 127 needs 1 byte, 128 needs 2.
int32_t PackedNumberSize(uint32_t v) {
  int32_t n = 1;
  while (v >>= 7) ++n;
  return n;
}
}  // namespace

int16_t EnoughFreeMemAvailable() { return 1; }

IndTrack::IndTrack(IndSong* song)
    : mIsInvisible(0),
      mSong(song),
      mMemFull(0),
      mNEvents(0),
      mEventH(nullptr),
      mUsedBytes(0),
      mColor{0, 0, 0},
      mDrawIt(1),
      mNumProgs(0),
      mProgs{},
      mChannel(-1),
      mPlaying(0),
      mLastDate(0) {}

IndTrack::~IndTrack() { Clear(); }

void IndTrack::Clear() {
  mMemFull = 0;
  mNEvents = 0;
  mUsedBytes = 0;
  mCapacity = 0;
  mLastDate = 0;
  mLongestData = 0;
  DisposeHandle(mEventH);
  mEventH = nullptr;
  mCheckpoints = {};
  mTextEvents = {};
  ResetInfo();
}

void IndTrack::ResetInfo() {
  mName = LStr255();
  mNumProgs = 0;
  mChannel = -1;
}

bool IndTrack::Grow(int64_t bytes) {
  if (!mEventH) {
    mEventH = NewHandle(0);
    if (!mEventH) throw VyrError(kErrNilPointer);
  }
  const int64_t have = GetHandleSize(mEventH);
  if (bytes <= have) return true;
  // A size past 32 bits is a failure like an allocation the system refuses.
  if (bytes > INT32_MAX) return false;
  SetHandleSize(mEventH, static_cast<int32_t>(bytes));
  // Read back from the handle instead of set to bytes, so mCapacity matches the block even after a
  // refused resize.
  mCapacity = GetHandleSize(mEventH);
  return MemError() == kNoErr && EnoughFreeMemAvailable();
}

int16_t IndTrack::Reserve(int64_t bytes) {
  VyrAssert(bytes >= 0);
  // Counted from the bytes in use, not from the capacity, so repeated calls without new events do
  // not add up.
  if (Grow(int64_t{mUsedBytes} + bytes)) {
    // Growing may have moved the block, so the handle is dereferenced only now.
    PrefaultBlock(*mEventH + mUsedBytes, static_cast<int32_t>(bytes));
    return 1;
  }
  mMemFull = 1;
  return 0;
}

void IndTrack::AdjustCapacity() {
  if (mEventH && GetHandleSize(mEventH) > mUsedBytes) SetHandleSize(mEventH, mUsedBytes);
  mCapacity = GetHandleSize(mEventH);
}

int32_t IndTrack::PackedSize(uint32_t delta, unsigned char status, int32_t dataLen) {
  const bool ownLength = HasOwnLength(status, dataLen);
  // Must agree with what AddEvent writes, which does not check the room again. A note-on with 2
  // data bytes and delta 10 takes 1 + 1 + 0 + 2 = 4 bytes; with only 1 data byte it takes 1 + 2 +
  // 1 + 1 = 5.
  return PackedNumberSize(delta) + (ownLength && status < 0xF0 ? 2 : 1) +
         (ownLength ? PackedNumberSize(static_cast<uint32_t>(dataLen)) : 0) + dataLen;
}

unsigned char* IndTrack::WriteWideNumber(unsigned char* p, uint32_t v) {
  const int32_t n = PackedNumberSize(v);
  // Highest group first, with the high bit set on all but the last byte: 16384 becomes 0x81 0x80
  // 0x00.
  for (int32_t i = n - 1; i >= 0; --i) *p++ = static_cast<unsigned char>(((v >> (7 * i)) & 0x7F) | (i ? 0x80 : 0));
  return p;
}

bool IndTrack::IndexEvent(const MEvent& e) {
  try {
    const Checkpoint here{mUsedBytes, mLastDate};
    // CheckpointFor finds an entry by dividing the event index by 64, so an entry left by an event
    // that was not stored would shift later lookups.
    if (mNEvents % kCheckpointEvery == 0) mCheckpoints.push_back(here);
    if (e.mStatus == 0xFF && e.mDataLen >= 1 && IsTextMetaType(e.mData[0])) mTextEvents.push_back(here);
  } catch (const std::bad_alloc&) {
    // An entry may have gone in: the event is not stored, so take it out.
    if (!mCheckpoints.empty() && mCheckpoints.back().offset == mUsedBytes) mCheckpoints.pop_back();
    return false;
  }
  return true;
}

bool IndTrack::MakeRoom(int64_t need) {
  if (need <= mCapacity) return true;
  // Geometric growth: appending event by event copies the block a bounded number of times.
  return Grow(std::max<int64_t>(need, int64_t{mCapacity} + mCapacity / 2 + 4096)) || Grow(need);
}

MEvent IndTrack::GetEvent(int32_t index) const {
  if (index < 0 || index >= mNEvents) RaiseBadIndex();
  MEvent e;
  const Checkpoint c = CheckpointFor(index);
  int32_t offset = c.offset;
  e.mDate = c.prevDate;
  // For index 130 this starts at event 128 and decodes three events; e.mDate carries the running
  // date from one to the next.
  for (int32_t i = index - index % kCheckpointEvery; i <= index; ++i) offset = DecodeAt(offset, e.mDate, &e);
  return e;
}

void IndTrack::RaiseBadIndex() { throw VyrError(kErrNilPointer); }

int32_t IndTrack::FindDateIndex(int32_t inDate, int16_t sup) const {
  if (mNEvents == 0) return sup ? -1 : 0;
  if (inDate < 0) return -1;
  if (inDate > mLastDate) return mNEvents;
  // Every event before an entry whose preceding date is below inDate is dated
  // below it too: the first event at or after inDate lies in the last such
  // entry's stretch, or is the first event of all.
  const auto after = std::partition_point(mCheckpoints.begin(), mCheckpoints.end(),
                                          [&](const Checkpoint& c) { return c.prevDate < inDate; });
  // With preceding dates 0, 500 and 900, a search for 700 starts at event 64. A search for 500
  // starts at event 0, because event 63 is itself dated 500. The dates never decrease, as AddEvent
  // asserts, which the binary search relies on.
  const int32_t start =
      after == mCheckpoints.begin() ? 0 : static_cast<int32_t>(after - mCheckpoints.begin() - 1) * kCheckpointEvery;
  int32_t index = start, offset = mCheckpoints[static_cast<std::size_t>(start / kCheckpointEvery)].offset;
  MEvent e;
  e.mDate = mCheckpoints[static_cast<std::size_t>(start / kCheckpointEvery)].prevDate;
  for (; index < mNEvents; ++index) {
    offset = DecodeAt(offset, e.mDate, &e);
    if (e.mDate >= inDate) break;
  }
  // index is the first event at or after inDate, so the one before it is the last earlier event,
  // or -1 when index is 0.
  return sup ? index : index - 1;
}

SProgInfo IndTrack::GetProg(int16_t i) const {
  VyrAssert(i >= 1 && i <= mNumProgs);
  return mProgs[i - 1];
}

void IndTrack::AddProg(SProgInfo p) {
  if (mNumProgs < kMaxProgs) mProgs[mNumProgs++] = p;
}
