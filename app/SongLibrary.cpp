/*
 * Opens the song database and starts scans of its folders.
 */
#include "app/SongLibrary.h"

SongLibrary* gSongLibrary = nullptr;

SongLibrary::SongLibrary(const std::string& path) : mScanner(path) {
  LibraryDb::Opened opened = LibraryDb::Open(path);
  mDb = std::move(opened.db);
  mNotice = QString::fromStdString(opened.notice);
}

bool SongLibrary::Rescan(std::vector<std::string> folders) {
  // Without a writable database no scan starts; mScanStarted runs only after the scanner has
  // accepted the folders.
  if (!mDb || mDb->ReadOnly()) return false;
  if (!mScanner.Start(std::move(folders))) return false;
  if (mScanStarted) mScanStarted();
  return true;
}
