/*
 * Brings the stored songs of the library folders in line with the files on disk, on a background
 * thread with its own database connection. ScanFolders marks absent folders missing and gives each
 * of the others to a FolderScan. That passes over files whose size and mtime match the stored
 * stamp, reads the rest on several threads and writes from the scanning thread alone; songs not
 * met are settled last. Progress goes into one ScanCounts under a mutex, and an atomic flag
 * cancels the scan between steps.
 */
#include "library/LibraryScanner.h"

#include <dirent.h>
#include <sched.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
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
constexpr size_t kReadBatch = 64;
constexpr unsigned kMostReaders = 4;

}  // namespace

unsigned ScanReaderThreads() {
  // The cores this process may run on (taskset, a container), not the machine's.
  cpu_set_t set;
  CPU_ZERO(&set);
  const unsigned cores =
      sched_getaffinity(0, sizeof set, &set) == 0 ? static_cast<unsigned>(CPU_COUNT(&set)) : 1u;
  // Above two cores one is left free: 3 cores give 2 readers, 8 give 7, cut to 4. A failed
  // affinity query counts as one core.
  return std::clamp(cores > 2 ? cores - 1 : cores, 1u, kMostReaders);
}

namespace {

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
    // Stored songs start unseen; File marks those it meets, and RemoveGone settles the rest.
    for (auto& [path, stamp] : mDb.Stamps(mFolder)) mKnown.emplace(path, Known{stamp, false});
    // The root counts as visited, so a link inside the tree that leads back to it is not followed.
    if (struct stat st {}; stat(mFolder.c_str(), &st) == 0) mVisited.emplace(st.st_dev, st.st_ino);
    mDb.Begin();
    mBatchStart = std::chrono::steady_clock::now();
    try {
      Walk(mFolder);
      // The walk leaves up to 63 files pending, too few to have set off a read.
      ReadPending();
      // After a cancelled walk, unseen may just mean not reached, so nothing is removed. What was
      // stored so far is still committed.
      if (!mCancel) RemoveGone();
      mDb.Commit();
    } catch (...) {
      // Undoes only the open batch; those that Wrote committed stay.
      mDb.Rollback();
      throw;
    }
  }

 private:
  struct Known {
    StoredStamp stamp;
    bool seen;
  };
  /// A file to read: new, or changed since it was stored.
  struct Pending {
    std::string path;
    int64_t size;
    int64_t mtimeNs;
    int64_t knownId;  // its stored song; -1 for none
    SongReading reading;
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
    // The time is checked only when something is written. A new transaction begins right after
    // each commit, so Run's final Commit always has one to close.
    if (++mBatch < kSongsPerTransaction && std::chrono::steady_clock::now() - mBatchStart < kTransactionTime) return;
    mDb.Commit();
    mDb.Begin();
    mBatch = 0;
    mBatchStart = std::chrono::steady_clock::now();
  }

  void Walk(const std::string& dir) {
    DIR* d = opendir(dir.c_str());
    if (!d) {
      // The final slash makes the prefix test in RemoveGone stop at whole names: "/m/a/" covers
      // "/m/a/x" but not "/m/ab/x".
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
      // stat follows links, so a linked file or folder is treated as what it points to.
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
    int64_t knownId = -1;
    if (known != mKnown.end()) {
      // Marked before the stamps are compared, so that a changed song is also kept from
      // RemoveGone.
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
      knownId = stamp.id;
    }
    // The stamp is taken before the file is read, so a change made in between shows as a mismatch
    // at the next scan.
    mPending.push_back({path, st.st_size, MtimeNs(st), knownId, {}});
    if (mPending.size() >= kReadBatch) ReadPending();
  }

  /// Reads the pending files on a few threads (reading is most of a first
  /// scan), then stores them in order on this one.
  void ReadPending() {
    std::atomic<size_t> next{0};
    auto readSome = [&] {
      // Each index is handed out once, so the threads write to separate elements and need no lock;
      // mPending must not grow meanwhile.
      for (size_t i; !mCancel && (i = next++) < mPending.size();) mPending[i].reading = ReadSongFacts(mPending[i].path);
    };
    std::vector<std::thread> readers;
    // Counts from 1 because this thread reads too: 4 readers mean 3 started here.
    for (unsigned t = 1; t < ScanReaderThreads(); ++t) readers.emplace_back(readSome);
    readSome();
    for (std::thread& reader : readers) reader.join();
    for (Pending& p : mPending) {
      // Once cancelled, some readings may never have been filled in, and Store would take them for
      // files that are no songs.
      if (mCancel) break;
      Store(p);
    }
    mPending.clear();
  }

  // A stored file that no longer reads as a song loses its entry; a new one is only counted as
  // skipped.
  void Store(const Pending& p) {
    if (!p.reading.isSong) {
      if (p.knownId >= 0) {
        mDb.RemoveSong(p.knownId);
        Count(&ScanCounts::removed);
        Wrote();
      }
      Skip(p.reading.reason);
      return;
    }
    mDb.PutSong(mFolder, p.path, p.size, p.mtimeNs, p.reading.facts);
    Count(&ScanCounts::read);
    if (p.reading.facts.wordCount > 0) Count(&ScanCounts::withWords);
    Wrote();
  }

  // A song under a folder that could not be listed may still exist, so it is marked missing; any
  // other unseen song is deleted.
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
  std::vector<Pending> mPending;
  std::vector<std::string> mUnreadable;  // folders that could not be listed, with a final '/'
  int mBatch = 0;
  std::chrono::steady_clock::time_point mBatchStart;
};

}  // namespace

// An empty folders list means all the library's folders.
void ScanFolders(LibraryDb& db, const std::vector<std::string>& folders, const std::atomic<bool>& cancel,
                 ScanCounts* counts, std::mutex* countsLock) {
  const std::vector<std::string> all = db.Folders();
  const std::set<std::string> allSet(all.begin(), all.end());
  for (const std::string& folder : folders.empty() ? all : folders) {
    if (cancel) break;
    struct stat st {};
    if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
      // The songs stay stored and are only marked missing, so a folder that comes back needs no
      // full reading again.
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
  // Cancelling first keeps the join from lasting through the rest of the scan.
  Cancel();
  Wait();
}

bool LibraryScanner::Start(std::vector<std::string> folders) {
  if (mRunning) return false;
  // A finished thread stays joinable until joined, and assigning to a joinable std::thread ends
  // the program.
  Wait();
  mCancel = false;
  // Set before the thread exists, as the thread clears it at its end and a later set could undo
  // that.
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
    ++mEnded;
    // Cleared last, after the error, done and mEnded, because from here on Start accepts a new
    // scan, which resets the counts.
    mRunning = false;
  });
  return true;
}

void LibraryScanner::Wait() {
  if (mThread.joinable()) mThread.join();
}

ScanCounts LibraryScanner::Counts() const {
  // The copy is made under the lock, so its fields belong to one moment even while a scan runs.
  std::lock_guard guard(mCountsLock);
  return mCounts;
}
