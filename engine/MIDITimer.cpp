#include "engine/MIDITimer.h"

#include "engine/MIDIClock.h"
#include "engine/XClock.h"

MIDITimer::MIDITimer(MIDIClock* theClock)
    : mClock(theClock), mRealTimer(theClock->RealClock()->NewTimer()) {
  mRealTimer->mProc = MyRealTimerProc;
  mRealTimer->mProcData = this;
}

MIDITimer::~MIDITimer() { delete mRealTimer; }

void MIDITimer::CallMeWhen(int32_t theMidiDate) { mClock->ActivateTimer(this, theMidiDate); }

void MIDITimer::Cancel() { mRealTimer->Cancel(); }

void MIDITimer::Action() {
  std::unique_lock<PIMutex> lock;
  if (mSerializer) lock = std::unique_lock<PIMutex>(*mSerializer);
  // A Cancel or a new arming may have come while this alarm waited for the lock.
  if (!mRealTimer->StillArmed()) return;
  mClock->Synchronize(mDate);
  if (mProc) mProc(this);
}

void MIDITimer::MyRealTimerProc(XTimer* realTimer) {
  static_cast<MIDITimer*>(realTimer->mProcData)->Action();
}
