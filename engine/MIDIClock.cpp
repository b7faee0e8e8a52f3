/*
 * Converts song ticks into deadlines on the real clock, and clock readings back into ticks,
 * through the anchor and the rate. Arming a timer is the one step that sets an anchor; until then
 * a position query just returns the date reached. Transport calls that do not fit the current
 * state are ignored.
 */
#include "engine/MIDIClock.h"

#include <algorithm>

#include "engine/MIDITimer.h"
#include "engine/XClock.h"
#include "platform/Saturating.h"
#include "platform/VyrError.h"
#include "song/TempoMap.h"

namespace {
constexpr int64_t kNsPerUs = 1000;
constexpr int32_t kFullRate = 100;
}  // namespace

int32_t GetMeasureLen(int32_t division, const TimeSignatureSpec& sign) {
  if (sign.den <= 0) return 0;
  // At 480 ticks per quarter note, 6/8 gives 480 * 4 * 6 / 8 = 1440 ticks.
  return static_cast<int32_t>(int64_t(division) * 4 * sign.num / sign.den);
}

MIDIClock::MIDIClock(XClock* theRealClock) : mRealClock(theRealClock) {}

MIDIClock::~MIDIClock() { delete mRealClock; }

bool MIDIClock::IsUsableDivision(int32_t division) { return tempo::IsUsableDivision(division); }

int64_t MIDIClock::RealNs(int64_t songNs) const {
  if (mRatePercent == kFullRate) return songNs;
  // The 128-bit product cannot overflow before the division: at 200 %, 1000 song ns become 500
  // real ns.
  return SaturateTo<int64_t>(__int128{songNs} * kFullRate / mRatePercent);
}

int64_t MIDIClock::SongNs(int64_t realNs) const {
  if (mRatePercent == kFullRate) return realNs;
  return SaturateTo<int64_t>(__int128{realNs} * mRatePercent / kFullRate);
}

int64_t MIDIClock::NowNs() const { return SaturatingMul(mRealClock->GetCurTimeUS(), kNsPerUs); }

void MIDIClock::Reanchor() {
  if (!mAnchored || mCurDate == mAnchorDate) return;
  mAnchorNs =
      SaturatingAdd(mAnchorNs, RealNs(tempo::TicksToNs(int64_t(mCurDate) - mAnchorDate, mTempo, mDivision)));
  mAnchorDate = mCurDate;
}

void MIDIClock::SetRate(int32_t percent) {
  VyrAssert(percent > 0);
  if (percent == mRatePercent) return;
  if (mAnchored) {
    // The song time elapsed since the anchor stays; only what follows is
    // stretched, so the anchor's real time moves and its date stays.
    // Rounded up, so that the position read now does not fall back.
    const int64_t now = NowNs();
    // Has to be measured at the old rate, so it comes before the new one is stored.
    const __int128 song = SongNs(now - mAnchorNs);
    mRatePercent = percent;
    // Going from 100 to 300 % after 1000 ns, the anchor lands 334 ns back, which reads as 1002;
    // rounding down to 333 would read as 999.
    mAnchorNs = SaturateTo<int64_t>(now - (song * kFullRate + percent - 1) / percent);
  } else {
    mRatePercent = percent;
  }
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
  const int64_t elapsed = NowNs() - mAnchorNs;
  if (elapsed <= 0) return mCurDate;
  const int32_t date =
      SaturateTo<int32_t>(int64_t(mAnchorDate) + tempo::NsToTicks(SongNs(elapsed), mTempo, mDivision));
  // Deadlines are rounded to the microsecond, so an alarm can come slightly before its exact time
  // and the computed date may still lie behind the date reached.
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
  // The real clock counts from 0 again after Restart, so an anchor time from the earlier run would
  // put deadlines too late.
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
    mAnchorNs = NowNs();
  }
  const int64_t ns =
      SaturatingAdd(mAnchorNs, RealNs(tempo::TicksToNs(int64_t(midiDate) - mAnchorDate, mTempo, mDivision)));
  const int64_t us = SaturatingAdd(ns, kNsPerUs / 2) / kNsPerUs;  // to the nearest us
  // Filled in before arming, because the alarm may fire at once and MIDITimer::Action reads mDate.
  timer->mDate = midiDate;
  timer->mRealDate = us;
  timer->mRealTimer->CallMeWhen(us);
}
