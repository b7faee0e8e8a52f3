/*
 * Measures songs one after another on a background thread. Request queues a path that the store
 * can't answer; Run takes it off the queue, renders the song and leaves the result in the store
 * and in the map that Measured reads. One lock guards all of this, and Run lets it go while it
 * stamps, opens and renders, so callers don't wait for a render.
 */
#include "session/LoudnessWorker.h"

#include <sys/resource.h>
#include <unistd.h>

#include <limits>

#include "session/SongOpen.h"
#include "session/SongLoudness.h"

LoudnessWorker::LoudnessWorker(std::unique_ptr<LoudnessStore> store, MeasuredHook measured)
    : mStore(std::move(store)), mMeasuredHook(std::move(measured)), mThread([this] { Run(); }) {}

LoudnessWorker::~LoudnessWorker() {
  {
    std::lock_guard lock(mLock);
    mEnd = true;
  }
  mWake.notify_all();
  mThread.join();
}

std::optional<double> LoudnessWorker::Request(const std::string& path) {
  const std::optional<FileStamp> stamp = StampOfFile(path);
  std::lock_guard lock(mLock);
  if (stamp && mStore)
    if (std::optional<double> stored = mStore->Find(path, *stamp)) return stored;
  // An earlier result is dropped, so Measured gives nullopt until a measurement ends after this
  // point.
  mMeasured.erase(path);
  mQueue.push_back(path);
  mWake.notify_all();
  return std::nullopt;
}

std::optional<double> LoudnessWorker::Measured(const std::string& path) {
  std::lock_guard lock(mLock);
  const auto it = mMeasured.find(path);
  if (it == mMeasured.end()) return std::nullopt;
  return it->second;
}

int LoudnessWorker::Finished() {
  std::lock_guard lock(mLock);
  return mFinished;
}

void LoudnessWorker::Run() {
  // Below the playing threads, and the window's: a measurement may wait.
  setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 10);
  std::unique_lock lock(mLock);
  for (;;) {
    mWake.wait(lock, [this] { return mEnd || !mQueue.empty(); });
    // Tested before the queue is read: paths still waiting at the end are dropped unmeasured.
    if (mEnd) return;
    const std::string path = mQueue.front();
    mQueue.pop_front();
    lock.unlock();
    // The stamp before the reading: a file changed while it is measured is
    // stored under its old stamp and measured again next time.
    const std::optional<FileStamp> stamp = StampOfFile(path);
    // Stays -inf when the song can't be opened or renders to zero seconds; that reaches the map
    // but not the store.
    double lufs = -std::numeric_limits<double>::infinity();
    bool rendered = false;
    if (OpenedSong opened = OpenSongToPlay(path.c_str()); opened.song) {
      const SongLoudness measured = AnalyseSongLoudness(*opened.song);
      rendered = measured.seconds > 0;
      if (rendered) lufs = measured.lufs;
    }
    lock.lock();
    if (stamp && rendered && mStore) mStore->Put(path, *stamp, lufs);
    mMeasured[path] = lufs;
    ++mFinished;
    if (mMeasuredHook) {
      // Unlocked so that the hook may itself call Request or Measured, which take mLock.
      lock.unlock();
      mMeasuredHook(path, lufs);
      lock.lock();
    }
  }
}
