#pragma once
// Holds a mutex for the life of the scope, so it is released on every way out.
#include "engine/msgbox/PIMutex.h"

class CMutexGrab {
 public:
  /// Waits for the mutex without time-out.
  explicit CMutexGrab(PIMutex& mutex) : mMutex(mutex) { mMutex.lock(); }
  ~CMutexGrab() { mMutex.unlock(); }
  CMutexGrab(const CMutexGrab&) = delete;
  CMutexGrab& operator=(const CMutexGrab&) = delete;

 private:
  PIMutex& mMutex;
};
