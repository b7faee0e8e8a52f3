#pragma once
// Measured loudness kept in the song library's database, beside the rest of
// what the player remembers per song.
#include <memory>

#include "library/LibraryDb.h"
#include "loudness/LoudnessStore.h"

class LibraryLoudnessStore : public LoudnessStore {
 public:
  explicit LibraryLoudnessStore(std::unique_ptr<LibraryDb> db) : mDb(std::move(db)) {}
  /// A database that cannot be read answers nothing found: the song is measured.
  std::optional<double> Find(const std::string& path, const FileStamp& stamp) override;
  /// A database that cannot be written keeps nothing: the next run measures again.
  void Put(const std::string& path, const FileStamp& stamp, double lufs) override;

 private:
  std::unique_ptr<LibraryDb> mDb;
};
