#pragma once
// Where measured loudness is kept between runs: keyed by the file's path and
// its stamp (size, modification time, content hash), so that a file changed
// in any of them is measured again.
#include <cstdint>
#include <optional>
#include <string>

/// What a measurement was taken from.
struct FileStamp {
  int64_t size = 0;
  int64_t mtimeNs = 0;
  std::string hash;  // of the whole content, hex
  bool operator==(const FileStamp&) const = default;
};

/// path's stamp now; nullopt when it cannot be read.
std::optional<FileStamp> StampOfFile(const std::string& path);

class LoudnessStore {
 public:
  virtual ~LoudnessStore() = default;
  /// The integrated loudness stored for path with stamp (-inf for a silent
  /// song); nullopt when none is, or it was measured from another stamp.
  virtual std::optional<double> Find(const std::string& path, const FileStamp& stamp) = 0;
  /// Keeps lufs for path as it is at stamp, in place of anything before.
  virtual void Put(const std::string& path, const FileStamp& stamp, double lufs) = 0;
};
