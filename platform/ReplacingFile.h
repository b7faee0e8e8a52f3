#pragma once
// A file that replaces its target only once it is complete: written under a
// temporary name in the target's folder and renamed over the target at the
// end, so that an interrupted or failed write leaves the target as it was.
#include <string>
#include <string_view>

/// Removes the temporary files of target that a killed writer left (ours:
/// named as ReplacingFile names them for target, owned by this user, older
/// than a day, so that a write still in progress is never touched).
void RemoveStaleTemporaries(const std::string& target);

class ReplacingFile {
 public:
  /// Creates the temporary file (".NAME.XXXXXX.EXT" beside target); see Ok and
  /// Error. Refuses a target that is a folder.
  explicit ReplacingFile(const std::string& target);
  /// Removes the temporary file unless Commit has put it in place.
  ~ReplacingFile();
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  bool Ok() const { return mFd >= 0; }
  /// The system's reason for the last failure ("Permission denied").
  const std::string& Error() const { return mError; }
  /// The open temporary file, for writing; -1 when not Ok.
  int Fd() const { return mFd; }
  const std::string& TempPath() const { return mTempPath; }

  /// Writes all of bytes to the temporary file; false, with Error set and the
  /// temporary file removed, when the disk refuses them (full, or over a limit).
  bool Write(std::string_view bytes);

  /// Flushes the file to the disk, closes it and renames it over the target,
  /// which keeps its permissions (new files get the usual ones). False, with
  /// the temporary file removed, when any step fails.
  bool Commit();

 private:
  void Fail(int error);

  std::string mTarget;
  std::string mTempPath;
  int mFd = -1;
  bool mCommitted = false;
  std::string mError;
};
