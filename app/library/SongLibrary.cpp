/*
 * Joins a database connection, a scanner and a folder watcher. A changed folder travels from the
 * watcher through mContext's event queue to RescanWhenFree and on to Rescan, which starts the
 * scanner or refuses.
 */
#include "app/library/SongLibrary.h"

#include <QTimer>

namespace {
constexpr int kRetryMs = 1000;  // a folder changed during a scan waits for its end
}  // namespace

SongLibrary::SongLibrary(const std::string& path) : mScanner(path) {
  LibraryDb::Opened opened = LibraryDb::Open(path);
  mDb = std::move(opened.db);
  mNotice = QString::fromStdString(opened.notice);
}

bool SongLibrary::Rescan(std::vector<std::string> folders) {
  if (!mDb || mDb->ReadOnly()) return false;
  if (!mScanner.Start(std::move(folders))) return false;
  if (mScanStarted) mScanStarted();
  return true;
}

void SongLibrary::WatchFolders() {
  // The old watcher goes first, so a failed read of the folders leaves nothing watching an
  // outdated list.
  mWatcher.reset();
  if (!mDb || mDb->ReadOnly()) return;
  std::vector<std::string> folders;
  try {
    folders = mDb->Folders();
  } catch (const LibraryError&) {
    return;  // unwatched: a rescan finds the changes
  }
  mWatcher = std::make_unique<FolderWatcher>(std::move(folders), [this](const std::string& folder) {
    QMetaObject::invokeMethod(&mContext, [this, folder] { RescanWhenFree(folder); }, Qt::QueuedConnection);
  });
}

void SongLibrary::RescanWhenFree(const std::string& folder) {
  // A read-only library returns here: Rescan would refuse it each time and the timer would repeat
  // for ever.
  if (!mDb || mDb->ReadOnly() || Rescan({folder})) return;
  QTimer::singleShot(kRetryMs, &mContext, [this, folder] { RescanWhenFree(folder); });
}
