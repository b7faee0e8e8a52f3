#pragma once
// A thread of the shell's own for work that must not hold up the windows
// (reading songs and playlists): jobs run one at a time, in the order given.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

class WorkerThread {
 public:
  WorkerThread();
  /// Drops the jobs not started, waits for the one running, ends the thread.
  ~WorkerThread();
  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;

  /// Runs job on the thread after those already given. A job hands its result
  /// to the user-interface thread itself (a queued call).
  void Post(std::function<void()> job);
  /// Drops the jobs not started yet.
  void DropPending();

 private:
  void Run();

  std::mutex mLock;
  std::condition_variable mWake;
  std::deque<std::function<void()>> mJobs;
  bool mEnd = false;
  std::thread mThread;
};
