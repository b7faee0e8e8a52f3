#include "IndTrack.h"

#include <algorithm>

#include "platform/VyrError.h"

int16_t EnoughFreeMemAvailable() { return 1; }

IndTrack::IndTrack(IndSong* song)
    : mIsInvisible(0),
      mSong(song),
      mMemFull(0),
      mCapacity(0),
      mNEvents(0),
      mEventH(nullptr),
      mColor{0, 0, 0},
      mDrawIt(1),
      mNumProgs(0),
      mProgs{},
      mChannel(-1),
      mPlaying(0) {}

IndTrack::~IndTrack() { Clear(); }

void IndTrack::Clear() {
  FreeEvents();
  mMemFull = 0;
  mNEvents = 0;
  mCapacity = 0;
  DisposeHandle(mEventH);
  mEventH = nullptr;
  ResetInfo();
}

void IndTrack::ResetInfo() {
  mName = LStr255();
  mNumProgs = 0;
  mChannel = -1;
  for (int32_t i = 0; i < mNEvents; ++i) GetEvent(i)->mOther = -1;
}

void IndTrack::FreeEvents() {
  for (int32_t i = 0; i < mNEvents; ++i) GetEvent(i)->Free();
}

int16_t IndTrack::AddEvent(const MEvent& e) {
  VyrAssert(e.mDate >= GetLastDate());
  if (!SetNumEvents(mNEvents + 1)) return 0;
  Records()[mNEvents - 1] = e;
  return 1;
}

int16_t IndTrack::AddEventOrFree(MEvent& e) {
  int16_t added = 0;
  try {
    added = AddEvent(e);
  } catch (...) {
    e.Free();
    throw;
  }
  if (!added) e.Free();
  return added;
}

void IndTrack::RaiseBadIndex() { throw VyrError(kErrNilPointer); }

int32_t IndTrack::FindDateIndex(int32_t inDate, int16_t sup) const {
  if (mNEvents == 0) return sup ? -1 : 0;
  if (inDate < 0) return -1;
  if (inDate > GetLastDate()) return mNEvents;
  int32_t lo = -1;
  int32_t hi = mNEvents - 1;
  while (hi > lo + 1) {
    const int32_t mid = (lo + hi) / 2;
    if (inDate <= GetEvent(mid)->mDate) hi = mid;
    else lo = mid;
  }
  return sup ? hi : lo;
}

SProgInfo IndTrack::GetProg(int16_t i) const {
  VyrAssert(i >= 1 && i <= mNumProgs);
  return mProgs[i - 1];
}

void IndTrack::AddProg(SProgInfo p) {
  if (mNumProgs < kMaxProgs) mProgs[mNumProgs++] = p;
}

void IndTrack::AddChannel(int16_t chan) {
  VyrAssert(chan >= 0);
  if (mChannel == -1) mChannel = chan;
  else if (mChannel != chan) mChannel = -2;
}

int16_t IndTrack::SetNumEvents(int32_t n) {
  VyrAssert(n >= 0);
  if (n >= mCapacity) {
    const int64_t wanted = std::max<int64_t>(int64_t{mCapacity} + kGrowStep, n);
    if (!SetCapacity(static_cast<int32_t>(std::min<int64_t>(wanted, INT32_MAX)))) {
      mMemFull = 1;
      return 0;
    }
  } else if (n < mCapacity - kGrowStep) {
    SetCapacity(n);
  }
  mNEvents = n;
  return 1;
}

int16_t IndTrack::SetCapacity(int32_t c) {
  VyrAssert(c >= 0);
  if (!mEventH) {
    mEventH = NewHandle(0);
    if (!mEventH) throw VyrError(kErrNilPointer);
  }
  const int64_t bytes = (int64_t{c} + kSpareRecords) * int64_t{sizeof(MEvent)};
  // A size past 32 bits is a failure like an allocation the system refuses.
  bool ok = bytes <= INT32_MAX;
  if (ok) {
    SetHandleSize(mEventH, static_cast<int32_t>(bytes));
    ok = MemError() == kNoErr && EnoughFreeMemAvailable();
  }
  if (ok) {
    mCapacity = c;
    mMemFull = 0;
    return 1;
  }
  mMemFull = 1;
  // The spare records of the unchanged array stay usable.
  mCapacity = GetHandleSize(mEventH) / static_cast<int32_t>(sizeof(MEvent));
  return 0;
}

void IndTrack::AdjustCapacity() {
  // A builder that counted its events ahead has nothing to shrink: no copy.
  if (mEventH && mCapacity == mNEvents && !mMemFull) return;
  SetCapacity(mNEvents);
}
