#pragma once
// Watching the library's folders while the player runs (inotify): a song
// written, moved in or out, or removed anywhere under a folder makes that
// folder due for a rescan once it has been quiet for a moment, so that a copy
// of many files costs one rescan.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class FolderWatcher {
 public:
  /// Watches every folder under each of folders (paths in bytes), from a
  /// moment after it returns, and calls changed(folder) on its own thread once
  /// folder has had no change for quiet after one. Folders that cannot be watched (gone, no permission,
  /// the system's limit of watches reached) are left unwatched: their
  /// changes wait for the next rescan.
  FolderWatcher(std::vector<std::string> folders, std::function<void(const std::string&)> changed,
                std::chrono::milliseconds quiet = std::chrono::milliseconds(2000));
  ~FolderWatcher();  // stops the thread and waits for it
  /// Waits until the folders given are watched (their trees walked); whether
  /// that came within limit. Changes made before are not seen.
  bool WaitUntilWatching(std::chrono::milliseconds limit) const;
  FolderWatcher(const FolderWatcher&) = delete;
  FolderWatcher& operator=(const FolderWatcher&) = delete;

 private:
  void Run();
  void WatchTree(const std::string& dir, size_t folder);
  void Read();

  std::vector<std::string> mFolders;
  std::function<void(const std::string&)> mChanged;
  std::chrono::milliseconds mQuiet;
  int mInotify = -1;
  int mStop[2] = {-1, -1};  // a pipe: a byte written ends the thread
  struct Watch {
    std::string path;
    size_t folder;  // index in mFolders
  };
  std::map<int, Watch> mWatches;  // by watch descriptor
  std::map<size_t, std::chrono::steady_clock::time_point> mDue;  // folders changed, by index: last change
  mutable std::mutex mWatchingLock;
  mutable std::condition_variable mWatchingChanged;
  bool mWatching = false;
  std::thread mThread;
};
