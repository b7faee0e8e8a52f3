/*
 * Delivers a timer's alarm to its callback, raising an error instead of calling through nil.
 */
#include "engine/XClock.h"

#include "platform/VyrError.h"

void XTimer::CallUserProc() {
  if (!mProc) throw VyrError(kErrNilPointer);
  mProc(this);
}
