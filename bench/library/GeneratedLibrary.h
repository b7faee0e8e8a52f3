#pragma once
// A library of many songs made from the corpus for the library benchmark:
// copies of its songs under distinct folders and names, each with a title of
// its own (a track name put first in its first track), in a temporary folder
// removed when the object goes.
#include <cstdint>
#include <string>
#include <vector>

class GeneratedLibrary {
 public:
  /// Writes songs copies of the corpus's songs (files up to 200 kB) under a new
  /// temporary folder; Ok() false when the corpus has none or writing fails.
  GeneratedLibrary(const std::string& corpus, int64_t songs);
  ~GeneratedLibrary();
  GeneratedLibrary(const GeneratedLibrary&) = delete;
  GeneratedLibrary& operator=(const GeneratedLibrary&) = delete;

  bool Ok() const { return mOk; }
  /// The folder of the songs (subfolders of a thousand songs each).
  std::string Songs() const { return mRoot + "/songs"; }
  /// Where the benchmark keeps its database, beside the songs.
  std::string Database() const { return mRoot + "/library.db"; }
  const std::vector<std::string>& Files() const { return mFiles; }
  /// The titles given, one per song, for making queries.
  const std::vector<std::string>& Titles() const { return mTitles; }
  int64_t Bytes() const { return mBytes; }

 private:
  std::string mRoot;
  std::vector<std::string> mFiles;
  std::vector<std::string> mTitles;
  int64_t mBytes = 0;
  bool mOk = false;
};
