#pragma once
// A mutex with priority inheritance: a low-priority thread holding it runs at
// the priority of the highest thread waiting for it, so that the idle-priority
// background thread, preempted inside a lock the real-time timer thread wants,
// does not hold the alarm back for a whole time slice. Where it is used, and
// in which order: docs/threads.md.
#include <pthread.h>

class PIMutex {
 public:
  PIMutex() {
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_setprotocol(&attr, PTHREAD_PRIO_INHERIT);
    pthread_mutex_init(&mMutex, &attr);
    pthread_mutexattr_destroy(&attr);
  }
  ~PIMutex() { pthread_mutex_destroy(&mMutex); }
  PIMutex(const PIMutex&) = delete;
  PIMutex& operator=(const PIMutex&) = delete;

  void lock() { pthread_mutex_lock(&mMutex); }
  void unlock() { pthread_mutex_unlock(&mMutex); }
  bool try_lock() { return pthread_mutex_trylock(&mMutex) == 0; }

 private:
  pthread_mutex_t mMutex;
};
