#include "engine/MIDIClock.h"

#include <algorithm>

#include "engine/MIDITimer.h"
#include "engine/XClock.h"
#include "platform/Saturating.h"
#include "platform/VyrError.h"
#include "song/TempoMap.h"

namespace {
constexpr int64_t kNsPerUs = 1000;
}  // namespace

int32_t GetMeasureLen(int32_t division, const TimeSignatureSpec& sign) {
  if (sign.den <= 0) return 0;
  return static_cast<int32_t>(int64_t(division) * 4 * sign.num / sign.den);
}

MIDIClock::MIDIClock(XClock* theRealClock) : mRealClock(theRealClock) {}

MIDIClock::~MIDIClock() { delete mRealClock; }

bool MIDIClock::IsUsableDivision(int32_t division) { return tempo::IsUsableDivision(division); }

void MIDIClock::Reanchor() {
  if (!mAnchored || mCurDate == mAnchorDate) return;
  mAnchorNs = SaturatingAdd(mAnchorNs, tempo::TicksToNs(int64_t(mCurDate) - mAnchorDate, mTempo, mDivision));
  mAnchorDate = mCurDate;
}

void MIDIClock::SetTempo(int32_t tempo) {
  Reanchor();
  mTempo = tempo;
}

void MIDIClock::SetDivision(int32_t division) {
  Reanchor();
  mDivision = division;
}

int32_t MIDIClock::GetInterpDate() {
  if (!mAnchored || !IsUsableDivision(mDivision)) return mCurDate;
  const int64_t elapsed = SaturatingMul(mRealClock->GetCurTimeUS(), kNsPerUs) - mAnchorNs;
  if (elapsed <= 0) return mCurDate;
  const int32_t date = SaturateTo<int32_t>(int64_t(mAnchorDate) + tempo::NsToTicks(elapsed, mTempo, mDivision));
  return std::max(date, mCurDate);
}

void MIDIClock::SetDate(int32_t date) {
  if (!mActive) return;
  mCurDate = date;
  mAnchored = false;
}

void MIDIClock::Synchronize(int32_t date) {
  if (!mActive) return;
  mCurDate = date;
}

void MIDIClock::StartPaused() {
  if (mActive) return;
  mActive = true;
  mPaused = true;
  mCurDate = 0;
  mAnchored = false;
  mRealClock->Start();
}

void MIDIClock::Stop() {
  if (!mActive) return;
  mActive = false;
  mPaused = false;
  mCurDate = 0;
  mAnchored = false;
  mRealClock->Stop();
}

void MIDIClock::Pause() {
  if (!mActive || mPaused) return;
  mPaused = true;
  mAnchored = false;
  mRealClock->Stop();
}

void MIDIClock::Restart() {
  if (!mActive || !mPaused) return;
  mPaused = false;
  mRealClock->Start();
}

void MIDIClock::ActivateTimer(MIDITimer* timer, int32_t midiDate) {
  VyrAssert(midiDate >= mCurDate && IsUsableDivision(mDivision));
  if (!mAnchored) {
    mAnchored = true;
    mAnchorDate = mCurDate;
    mAnchorNs = SaturatingMul(mRealClock->GetCurTimeUS(), kNsPerUs);
  }
  const int64_t ns =
      SaturatingAdd(mAnchorNs, tempo::TicksToNs(int64_t(midiDate) - mAnchorDate, mTempo, mDivision));
  const int64_t us = SaturatingAdd(ns, kNsPerUs / 2) / kNsPerUs;  // to the nearest us
  timer->mDate = midiDate;
  timer->mRealDate = us;
  timer->mRealTimer->CallMeWhen(us);
}
