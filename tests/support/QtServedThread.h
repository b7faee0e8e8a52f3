#pragma once
// Work on a thread of its own that may wait for the GUI thread (a karaoke
// display call crosses to the window's thread and waits there), while the
// test's thread plays the GUI thread: it serves Qt events until the work has
// returned, then joins. Header-only; for tests that run a QApplication.
#include <atomic>
#include <functional>
#include <thread>
#include <utility>

#include <QCoreApplication>
#include <QEventLoop>

class QtServedThread {
 public:
  /// Starts work at once.
  explicit QtServedThread(std::function<void()> work)
      : mThread([this, work = std::move(work)] {
          work();
          mDone = true;
        }) {}
  /// Joins as Join does, also when a failed assertion left the test early.
  ~QtServedThread() { Join(); }
  QtServedThread(const QtServedThread&) = delete;
  QtServedThread& operator=(const QtServedThread&) = delete;

  /// Serves this thread's Qt events until the work has returned, then joins.
  /// Call it on the GUI thread; a second call does nothing.
  void Join() {
    if (!mThread.joinable()) return;
    while (!mDone) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    mThread.join();
  }

 private:
  std::atomic<bool> mDone{false};
  std::thread mThread;  // last: it starts once mDone is made
};
