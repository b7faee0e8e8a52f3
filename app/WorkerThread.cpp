/*
 * One thread takes jobs from a queue guarded by mLock and runs them outside the lock, so that Post
 * need not wait for a running job.
 */
#include "app/WorkerThread.h"

// mThread is declared last, so the lock, queue and flag exist before Run uses them.
WorkerThread::WorkerThread() : mThread([this] { Run(); }) {}

WorkerThread::~WorkerThread() {
  {
    std::lock_guard lock(mLock);
    mJobs.clear();
    mEnd = true;
  }
  mWake.notify_one();
  mThread.join();
}

void WorkerThread::Post(std::function<void()> job) {
  {
    std::lock_guard lock(mLock);
    mJobs.push_back(std::move(job));
  }
  mWake.notify_one();
}

void WorkerThread::DropPending() {
  std::lock_guard lock(mLock);
  mJobs.clear();
}

void WorkerThread::Run() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(mLock);
      mWake.wait(lock, [this] { return mEnd || !mJobs.empty(); });
      if (mEnd) return;
      job = std::move(mJobs.front());
      mJobs.pop_front();
    }
    job();
  }
}
