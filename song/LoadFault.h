#pragma once
// The checks that stop a song from being built, raised as 'asrt' as before, but
// saying which check failed so that the user can be told in words.
#include "platform/VyrError.h"

enum class LoadFault {
  kTooManyTracks,          // a 97th track chunk
  kNoStatusAtTrackStart,   // a track's first event uses running status
  kDateBeyondLimit,        // the delta times add up past 2^31 - 1 ticks
};

class LoadFaultError : public VyrError {
 public:
  explicit LoadFaultError(LoadFault fault) : VyrError(kErrAssert), mFault(fault) {}
  LoadFault Fault() const noexcept { return mFault; }

 private:
  LoadFault mFault;
};
