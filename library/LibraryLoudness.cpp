/*
 * Forwards loudness lookups and saves to the database, keyed by path, size, mtime and hash; a
 * LibraryError ends here and never reaches the caller.
 */
#include "library/LibraryLoudness.h"

std::optional<double> LibraryLoudnessStore::Find(const std::string& path, const FileStamp& stamp) {
  try {
    return mDb->Loudness(path, stamp.size, stamp.mtimeNs, stamp.hash);
  } catch (const LibraryError&) {
    return std::nullopt;
  }
}

void LibraryLoudnessStore::Put(const std::string& path, const FileStamp& stamp, double lufs) {
  try {
    mDb->RememberLoudness(path, stamp.size, stamp.mtimeNs, stamp.hash, lufs);
  } catch (const LibraryError&) {
  }
}
