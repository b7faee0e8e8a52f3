#pragma once
// The window player's song library: the database connection of the user
// interface thread (searches, folders, what is remembered per song), the
// scanner with its own thread and connection, so that a scan never holds the
// windows up, and the watch on the folders, which rescans a folder whose
// files changed while the player runs.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QObject>
#include <QString>

#include "library/FolderWatcher.h"
#include "library/LibraryDb.h"
#include "library/LibraryScanner.h"

class SongLibrary {
 public:
  /// Opens the database at path; when it cannot be used, Db() is nil and
  /// Notice() says why.
  explicit SongLibrary(const std::string& path);

  /// Nil when the library cannot be used.
  LibraryDb* Db() const { return mDb.get(); }
  /// What the user was told of the database when it was opened ("" when all was well).
  const QString& Notice() const { return mNotice; }
  LibraryScanner& Scanner() { return mScanner; }
  /// Scans folders (all when empty) in the background unless a scan runs or
  /// the library is read-only; false then.
  bool Rescan(std::vector<std::string> folders = {});
  /// Called (on this thread) each time Rescan starts a scan: a window watches
  /// the scan only while one runs.
  void OnScanStarted(std::function<void()> started) { mScanStarted = std::move(started); }
  /// Watches the library's folders as they are now (again after a folder was
  /// added or removed); nothing while the library is read-only.
  void WatchFolders();

 private:
  /// Rescans folder now, or once the scan that runs has ended.
  void RescanWhenFree(const std::string& folder);

  std::unique_ptr<LibraryDb> mDb;
  QString mNotice;
  QObject mContext;  // the user-interface thread's, for the watcher's calls
  LibraryScanner mScanner;
  std::function<void()> mScanStarted;
  // Last: its thread ends before what it calls goes.
  std::unique_ptr<FolderWatcher> mWatcher;
};
