#pragma once
// Scanning the library's folders: every file under them, recursively, read
// once and again only when its size or time changed. Runs on a worker thread
// of its own with its own database connection; the counts can be read from
// any thread while it runs, and a scan can be cancelled.
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class LibraryDb;

/// What a scan did so far.
struct ScanCounts {
  int64_t files = 0;       // files looked at
  int64_t read = 0;        // songs read (new or changed)
  int64_t unchanged = 0;   // songs whose size and time had not changed
  int64_t removed = 0;     // songs whose file is gone
  int64_t skipped = 0;     // files that are no songs
  int64_t withWords = 0;   // songs read that have words
  std::map<std::string, int64_t> skippedFor;  // skipped files by reason
  std::vector<std::string> missingFolders;    // folders that are not there (kept, marked missing)
  std::string error;                          // "" unless the database failed
  bool cancelled = false;
  bool done = false;
};

/// Scans folders (paths in bytes) into db, in transactions of a few hundred
/// songs; counts are updated as it goes (under countsLock), and cancel ends it
/// at the next file. A folder that is not there keeps its songs, marked
/// missing. Songs of a subfolder that cannot be read are kept, marked missing;
/// other songs whose files are gone leave, unless the scan was cancelled.
void ScanFolders(LibraryDb& db, const std::vector<std::string>& folders, const std::atomic<bool>& cancel,
                 ScanCounts* counts, std::mutex* countsLock);

/// How many threads read a scan's files: up to four, one fewer than the
/// cores beyond two, so that a scan leaves the player a core.
unsigned ScanReaderThreads();

class LibraryScanner {
 public:
  explicit LibraryScanner(std::string dbPath);
  ~LibraryScanner();  // cancels and waits
  LibraryScanner(const LibraryScanner&) = delete;
  LibraryScanner& operator=(const LibraryScanner&) = delete;

  /// Starts scanning folders (all of the library's when empty) on the worker
  /// thread; false while a scan runs.
  bool Start(std::vector<std::string> folders = {});
  void Cancel() { mCancel = true; }
  bool Running() const { return mRunning; }
  /// How many scans have ended, so that a window that looks now and then
  /// sees the end of a scan too short to be seen running.
  int Ended() const { return mEnded; }
  /// Waits for the scan to end.
  void Wait();
  ScanCounts Counts() const;

 private:
  std::string mDbPath;
  std::thread mThread;
  std::atomic<bool> mCancel{false};
  std::atomic<bool> mRunning{false};
  std::atomic<int> mEnded{0};
  mutable std::mutex mCountsLock;
  ScanCounts mCounts;
};
