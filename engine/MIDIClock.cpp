#include "engine/MIDIClock.h"

#include "engine/MIDITimer.h"
#include "engine/XClock.h"
#include "platform/VyrError.h"

namespace {
// Time-code division: the high byte is minus the frames per second, the low
// byte the ticks per frame. Such a song plays at its real rate whatever the
// tempo. The rate is ticksNum / ticksDen ticks per second; 29 stands for the
// drop-frame rate 30000/1001.
struct TickRate {
  int64_t ticksNum;
  int64_t ticksDen;
};

TickRate TimeCodeRate(int32_t division) {
  const int64_t fps = -int64_t(static_cast<int8_t>((division >> 8) & 0xFF));
  const int64_t ticksPerFrame = division & 0xFF;
  if (fps == 29) return {30000 * ticksPerFrame, 1001};
  return {fps * ticksPerFrame, 1};
}
}  // namespace

int32_t GetMeasureLen(int32_t division, const TimeSignatureSpec& sign) {
  if (sign.den <= 0) return 0;
  return static_cast<int32_t>(int64_t(division) * 4 * sign.num / sign.den);
}

MIDIClock::MIDIClock(XClock* theRealClock) : mRealClock(theRealClock) {}

MIDIClock::~MIDIClock() { delete mRealClock; }

bool MIDIClock::IsUsableDivision(int32_t division) {
  if (division > 0) return true;
  return division < 0 && TimeCodeRate(division).ticksNum > 0;
}

int32_t MIDIClock::MidiTimeToMilliSec(int32_t mt) const {
  VyrAssert(mt >= 0 && IsUsableDivision(mDivision));
  if (mDivision < 0) {
    const TickRate r = TimeCodeRate(mDivision);
    return static_cast<int32_t>(int64_t(mt) * 1000 * r.ticksDen / r.ticksNum);
  }
  return static_cast<int32_t>(int64_t(mTempo / 1000) * mt / mDivision);
}

int32_t MIDIClock::MilliSecToMidiTime(int32_t ms) const {
  VyrAssert(ms >= 0 && IsUsableDivision(mDivision));
  const int32_t roundUp = ms != 0 ? 1 : 0;
  if (mDivision < 0) {
    const TickRate r = TimeCodeRate(mDivision);
    return static_cast<int32_t>(int64_t(ms) * r.ticksNum / (1000 * r.ticksDen)) + roundUp;
  }
  const int32_t msPerQuarter = mTempo / 1000;
  VyrAssert(msPerQuarter > 0);
  return static_cast<int32_t>(int64_t(ms) * mDivision / msPerQuarter) + roundUp;
}

int32_t MIDIClock::GetInterpDate() {
  if (mCurDateReal == -1) return mCurDate;
  int32_t elapsed = mRealClock->GetCurTimeMS() - mCurDateReal;
  if (elapsed < 0) elapsed = 0;
  return mCurDate + MilliSecToMidiTime(elapsed);
}

void MIDIClock::SetDate(int32_t date) { Synchronize(date, -1); }

void MIDIClock::Synchronize(int32_t date, int32_t realDate) {
  if (!mActive) return;
  mCurDate = date;
  if (mCurDateReal != -1) mCurDateReal = realDate;
}

void MIDIClock::StartPaused() {
  if (mActive) return;
  mActive = true;
  mPaused = true;
  mCurDate = 0;
  mCurDateReal = -1;
  mRealClock->Start();
}

void MIDIClock::Stop() {
  if (!mActive) return;
  mActive = false;
  mPaused = false;
  mCurDate = 0;
  mCurDateReal = -1;
  mRealClock->Stop();
}

void MIDIClock::Pause() {
  if (!mActive || mPaused) return;
  mPaused = true;
  mCurDateReal = -1;
  mRealClock->Stop();
}

void MIDIClock::Restart() {
  if (!mActive || !mPaused) return;
  mPaused = false;
  mRealClock->Start();
}

void MIDIClock::ActivateTimer(MIDITimer* timer, int32_t midiDate) {
  if (mCurDateReal == -1) mCurDateReal = mRealClock->GetCurTimeMS();
  VyrAssert(midiDate >= mCurDate);
  const int32_t msDate = mCurDateReal + MidiTimeToMilliSec(midiDate - mCurDate);
  timer->mDate = midiDate;
  timer->mRealDate = msDate;
  timer->mRealTimer->CallMeWhen(msDate);
}
