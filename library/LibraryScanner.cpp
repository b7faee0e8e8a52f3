#include "library/LibraryScanner.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <set>
#include <utility>

#include "library/LibraryDb.h"
#include "library/SongFacts.h"

namespace {

constexpr int kSongsPerTransaction = 500;
constexpr auto kTransactionTime = std::chrono::milliseconds(500);

int64_t MtimeNs(const struct stat& st) {
  return static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

/// One folder's walk: what it found, written in batches.
class FolderScan {
 public:
  FolderScan(LibraryDb& db, std::string folder, const std::set<std::string>& otherFolders,
             const std::atomic<bool>& cancel, ScanCounts* counts, std::mutex* lock)
      : mDb(db), mFolder(std::move(folder)), mOtherFolders(otherFolders), mCancel(cancel), mCounts(counts),
        mLock(lock) {}

  void Run() {
    for (auto& [path, stamp] : mDb.Stamps(mFolder)) mKnown.emplace(path, Known{stamp, false});
    if (struct stat st {}; stat(mFolder.c_str(), &st) == 0) mVisited.emplace(st.st_dev, st.st_ino);
    mDb.Begin();
    mBatchStart = std::chrono::steady_clock::now();
    try {
      Walk(mFolder);
      if (!mCancel) RemoveGone();
      mDb.Commit();
    } catch (...) {
      mDb.Rollback();
      throw;
    }
  }

 private:
  struct Known {
    StoredStamp stamp;
    bool seen;
  };

  void Count(int64_t ScanCounts::*field) {
    std::lock_guard guard(*mLock);
    ++(mCounts->*field);
  }
  void Skip(const std::string& reason) {
    std::lock_guard guard(*mLock);
    ++mCounts->skipped;
    ++mCounts->skippedFor[reason];
  }

  /// Commits every few hundred writes or half a second, so that a scan
  /// killed at any moment loses only its last batch.
  void Wrote() {
    if (++mBatch < kSongsPerTransaction && std::chrono::steady_clock::now() - mBatchStart < kTransactionTime) return;
    mDb.Commit();
    mDb.Begin();
    mBatch = 0;
    mBatchStart = std::chrono::steady_clock::now();
  }

  void Walk(const std::string& dir) {
    DIR* d = opendir(dir.c_str());
    if (!d) {
      mUnreadable.push_back(dir + "/");
      Skip(errno == EACCES ? "folder without permission" : std::string("folder cannot be read: ") + std::strerror(errno));
      return;
    }
    // Entries first, folders after, so that the directory stays open only
    // for its own listing however deep the tree.
    std::vector<std::string> subfolders;
    while (dirent* e = readdir(d)) {
      if (mCancel) break;
      const char* name = e->d_name;
      if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
      std::string path = dir + "/" + name;
      struct stat st {};
      if (stat(path.c_str(), &st) != 0) {
        Count(&ScanCounts::files);
        Skip(errno == ELOOP ? "symbolic-link loop" : errno == ENOENT ? "broken symbolic link" : std::strerror(errno));
        continue;
      }
      if (S_ISDIR(st.st_mode)) {
        // A folder reached twice (through a link) is walked once.
        if (mVisited.emplace(st.st_dev, st.st_ino).second && !mOtherFolders.count(path)) subfolders.push_back(path);
        continue;
      }
      Count(&ScanCounts::files);
      if (!S_ISREG(st.st_mode)) {
        Skip(S_ISFIFO(st.st_mode) ? "named pipe" : S_ISSOCK(st.st_mode) ? "socket" : "device");
        continue;
      }
      File(path, st);
    }
    closedir(d);
    for (const std::string& sub : subfolders) {
      if (mCancel) return;
      Walk(sub);
    }
  }

  void File(const std::string& path, const struct stat& st) {
    auto known = mKnown.find(path);
    if (known != mKnown.end()) {
      known->second.seen = true;
      const StoredStamp& stamp = known->second.stamp;
      if (stamp.size == st.st_size && stamp.mtimeNs == MtimeNs(st)) {
        if (stamp.missing) {
          mDb.SetSongMissing(stamp.id, false);
          Wrote();
        }
        Count(&ScanCounts::unchanged);
        return;
      }
    }
    SongReading reading = ReadSongFacts(path);
    if (!reading.isSong) {
      if (known != mKnown.end()) {
        mDb.RemoveSong(known->second.stamp.id);
        Count(&ScanCounts::removed);
        Wrote();
      }
      Skip(reading.reason);
      return;
    }
    mDb.PutSong(mFolder, path, st.st_size, MtimeNs(st), reading.facts);
    Count(&ScanCounts::read);
    if (reading.facts.wordCount > 0) Count(&ScanCounts::withWords);
    Wrote();
  }

  void RemoveGone() {
    for (const auto& [path, known] : mKnown) {
      if (known.seen) continue;
      const StoredStamp& stamp = known.stamp;
      bool unreadable = false;
      for (const std::string& prefix : mUnreadable) unreadable = unreadable || path.starts_with(prefix);
      if (unreadable) {
        if (!stamp.missing) mDb.SetSongMissing(stamp.id, true);
      } else {
        mDb.RemoveSong(stamp.id);
        Count(&ScanCounts::removed);
      }
      Wrote();
    }
  }

  LibraryDb& mDb;
  const std::string mFolder;
  const std::set<std::string>& mOtherFolders;
  const std::atomic<bool>& mCancel;
  ScanCounts* mCounts;
  std::mutex* mLock;
  std::unordered_map<std::string, Known> mKnown;  // the folder's songs stored before the scan
  std::set<std::pair<dev_t, ino_t>> mVisited;
  std::vector<std::string> mUnreadable;  // folders that could not be listed, with a final '/'
  int mBatch = 0;
  std::chrono::steady_clock::time_point mBatchStart;
};

}  // namespace

void ScanFolders(LibraryDb& db, const std::vector<std::string>& folders, const std::atomic<bool>& cancel,
                 ScanCounts* counts, std::mutex* countsLock) {
  const std::vector<std::string> all = db.Folders();
  const std::set<std::string> allSet(all.begin(), all.end());
  for (const std::string& folder : folders.empty() ? all : folders) {
    if (cancel) break;
    struct stat st {};
    if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
      db.SetFolderMissing(folder, true);
      std::lock_guard guard(*countsLock);
      counts->missingFolders.push_back(folder);
      continue;
    }
    db.SetFolderMissing(folder, false);
    // The other library folders inside this one are scanned as themselves.
    std::set<std::string> others = allSet;
    others.erase(folder);
    FolderScan(db, folder, others, cancel, counts, countsLock).Run();
  }
  std::lock_guard guard(*countsLock);
  counts->cancelled = cancel;
}

LibraryScanner::LibraryScanner(std::string dbPath) : mDbPath(std::move(dbPath)) {}

LibraryScanner::~LibraryScanner() {
  Cancel();
  Wait();
}

bool LibraryScanner::Start(std::vector<std::string> folders) {
  if (mRunning) return false;
  Wait();
  mCancel = false;
  mRunning = true;
  {
    std::lock_guard guard(mCountsLock);
    mCounts = ScanCounts{};
  }
  mThread = std::thread([this, folders = std::move(folders)] {
    std::string error;
    try {
      LibraryDb::Opened opened = LibraryDb::Open(mDbPath);
      if (!opened.db) error = opened.notice;
      else if (opened.db->ReadOnly()) error = opened.notice;
      else ScanFolders(*opened.db, folders, mCancel, &mCounts, &mCountsLock);
    } catch (const std::exception& e) {
      error = e.what();
    }
    {
      std::lock_guard guard(mCountsLock);
      mCounts.error = error;
      mCounts.done = true;
    }
    mRunning = false;
  });
  return true;
}

void LibraryScanner::Wait() {
  if (mThread.joinable()) mThread.join();
}

ScanCounts LibraryScanner::Counts() const {
  std::lock_guard guard(mCountsLock);
  return mCounts;
}
