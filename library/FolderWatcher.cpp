/*
 * Turns inotify events from whole folder trees into one callback per folder that has gone quiet.
 * The constructor starts a thread that first walks the trees, adding a watch for each directory,
 * and then loops: it sleeps until an event, the stop byte or the next due time, notes when a
 * folder last changed, and reports the folders that have been quiet long enough. The watches and
 * due times belong to that thread alone and need no lock; only the flag for the finished walk is
 * shared.
 */
#include "library/FolderWatcher.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t kEvents =
    IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_CREATE | IN_DELETE_SELF | IN_MOVE_SELF;

}  // namespace

FolderWatcher::FolderWatcher(std::vector<std::string> folders, std::function<void(const std::string&)> changed,
                             std::chrono::milliseconds quiet)
    : mFolders(std::move(folders)), mChanged(std::move(changed)), mQuiet(quiet) {
  mInotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  // On failure no thread starts: WaitUntilWatching then runs to its limit and returns false, and
  // the destructor closes what was opened.
  if (mInotify < 0 || pipe2(mStop, O_CLOEXEC | O_NONBLOCK) != 0) return;
  mThread = std::thread([this] {
    // Walking the trees takes a while for many folders: here, not on the caller's thread.
    for (size_t i = 0; i < mFolders.size(); ++i) WatchTree(mFolders[i], i);
    {
      std::lock_guard lock(mWatchingLock);
      mWatching = true;
    }
    mWatchingChanged.notify_all();
    Run();
  });
}

FolderWatcher::~FolderWatcher() {
  if (mThread.joinable()) {
    const char stop = 1;
    while (write(mStop[1], &stop, 1) < 0 && errno == EINTR) {
    }
    // The pipe is first looked at in Run, so this also waits for the first walk, or for a callback
    // under way, to end.
    mThread.join();
  }
  for (int fd : {mInotify, mStop[0], mStop[1]})
    if (fd >= 0) close(fd);
}

bool FolderWatcher::WaitUntilWatching(std::chrono::milliseconds limit) const {
  std::unique_lock lock(mWatchingLock);
  return mWatchingChanged.wait_for(lock, limit, [this] { return mWatching; });
}

void FolderWatcher::WatchTree(const std::string& dir, size_t folder) {
  // Only folders are watched, and links are not followed: a link loop costs nothing.
  const int wd = inotify_add_watch(mInotify, dir.c_str(), kEvents | IN_ONLYDIR | IN_DONT_FOLLOW);
  if (wd < 0) return;
  // The watch comes before the listing: a subfolder made in between is either listed or reported
  // as an event.
  if (!mWatches.emplace(wd, Watch{dir, folder}).second) return;  // watched already
  DIR* d = opendir(dir.c_str());
  if (!d) return;
  std::vector<std::string> subfolders;
  while (dirent* e = readdir(d)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    if (e->d_type == DT_DIR) subfolders.push_back(dir + "/" + e->d_name);
    else if (e->d_type == DT_UNKNOWN) {
      struct stat st {};
      const std::string path = dir + "/" + e->d_name;
      if (lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) subfolders.push_back(path);
    }
  }
  closedir(d);
  for (const std::string& sub : subfolders) WatchTree(sub, folder);
}

void FolderWatcher::Read() {
  alignas(inotify_event) char buffer[16384];
  for (;;) {
    const ssize_t n = read(mInotify, buffer, sizeof buffer);
    if (n <= 0) return;
    for (ssize_t at = 0; at < n;) {
      const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
      at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
      // An overflow event carries no watch descriptor, so it must be handled before the lookup.
      if (e->mask & IN_Q_OVERFLOW) {
        // Events were lost: every folder is due.
        for (size_t i = 0; i < mFolders.size(); ++i) mDue[i] = std::chrono::steady_clock::now();
        continue;
      }
      auto watch = mWatches.find(e->wd);
      if (watch == mWatches.end()) continue;
      if (e->mask & IN_IGNORED) {
        mWatches.erase(watch);
        continue;
      }
      // Each event overwrites the time, so the quiet period starts anew.
      mDue[watch->second.folder] = std::chrono::steady_clock::now();
      // A folder made or moved in is watched too, with what it holds.
      if ((e->mask & IN_ISDIR) && (e->mask & (IN_CREATE | IN_MOVED_TO)) && e->len > 0)
        WatchTree(watch->second.path + "/" + e->name, watch->second.folder);
    }
  }
}

void FolderWatcher::Run() {
  for (;;) {
    // With nothing due, -1 sleeps until an event. With a quiet time of 2000 ms and a last change
    // 500 ms ago, the wait is 1500 ms.
    int timeout = -1;
    const auto now = std::chrono::steady_clock::now();
    for (const auto& [folder, last] : mDue) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(last + mQuiet - now).count();
      timeout = timeout < 0 ? static_cast<int>(std::max<int64_t>(left, 0))
                            : std::min(timeout, static_cast<int>(std::max<int64_t>(left, 0)));
    }
    pollfd fds[2] = {{mInotify, POLLIN, 0}, {mStop[0], POLLIN, 0}};
    if (poll(fds, 2, timeout) < 0 && errno != EINTR) return;
    if (fds[1].revents) return;
    if (fds[0].revents & POLLIN) Read();
    for (auto it = mDue.begin(); it != mDue.end();) {
      if (std::chrono::steady_clock::now() - it->second < mQuiet) {
        ++it;
        continue;
      }
      const std::string folder = mFolders[it->first];
      // Erased before the callback, so that a change made during it makes the folder due again.
      it = mDue.erase(it);
      mChanged(folder);
    }
  }
}
