#pragma once
// The loudness of the songs about to be played, measured from an offline
// render on a thread of its own (never the thread that plays or shows them)
// and kept in a LoudnessStore, so that a song measured once plays at its gain
// from its first note the next time.
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "loudness/LoudnessStore.h"

/// The gain a song starts at before its loudness is known: most band songs
/// come down by more, and a quiet one is raised once measured.
constexpr double kUnmeasuredGainDb = -6;

class LoudnessWorker {
 public:
  /// Called on the measuring thread, no lock held, as each measurement ends.
  using MeasuredHook = std::function<void(const std::string& path, double lufs)>;
  /// Measures into store (owned; every call on it is made under one lock);
  /// without one, every song is measured when requested.
  explicit LoudnessWorker(std::unique_ptr<LoudnessStore> store, MeasuredHook measured = nullptr);
  /// Stops after the measurement under way.
  ~LoudnessWorker();
  LoudnessWorker(const LoudnessWorker&) = delete;
  LoudnessWorker& operator=(const LoudnessWorker&) = delete;

  /// path's integrated loudness when the store has it for the file as it is
  /// now; otherwise nullopt, and path is queued for measuring.
  std::optional<double> Request(const std::string& path);
  /// path's loudness once measured since its Request (-inf: silent, or it
  /// could not be rendered); nullopt while it is not. Any thread.
  std::optional<double> Measured(const std::string& path);
  /// Measurements finished so far.
  int Finished();

 private:
  void Run();

  std::mutex mLock;
  std::condition_variable mWake;
  std::unique_ptr<LoudnessStore> mStore;
  MeasuredHook mMeasuredHook;
  std::deque<std::string> mQueue;
  std::map<std::string, double> mMeasured;
  int mFinished = 0;
  bool mEnd = false;
  std::thread mThread;  // last: it starts once the rest is made
};
