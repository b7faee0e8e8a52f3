#include "platform/ReplacingFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <vector>

namespace {

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The mode a new file would get: 0666 less the umask, read from the system
// without setting it, since other threads may be creating files meanwhile.
mode_t NewFileMode() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("Umask:")) return 0666 & ~static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
  }
  const mode_t mask = umask(022);
  umask(mask);
  return 0666 & ~mask;
}

// The temporary names of target: ".STEM.XXXXXX.EXT" in its folder, as the
// folder, the prefix before the six letters and the extension after them.
struct TempName {
  std::string folder, prefix, extension;
};

TempName TempNameOf(const std::string& target) {
  const size_t slash = target.rfind('/');
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  const size_t dot = name.rfind('.');
  // The same extension, so that anything that goes by it sees the same kind of file.
  const std::string extension = dot == std::string::npos || dot == 0 ? "" : name.substr(dot);
  const std::string stem = name.substr(0, name.size() - extension.size());
  return {FolderOf(target), "." + stem + ".", extension};
}

constexpr int kTempLetters = 6;  // mkostemps's XXXXXX
constexpr time_t kStaleSeconds = 24 * 3600;

}  // namespace

void RemoveStaleTemporaries(const std::string& target) {
  const TempName temp = TempNameOf(target);
  DIR* folder = opendir(temp.folder.c_str());
  if (!folder) return;
  const time_t now = time(nullptr);
  while (const dirent* entry = readdir(folder)) {
    const std::string name = entry->d_name;
    if (name.size() != temp.prefix.size() + kTempLetters + temp.extension.size() ||
        name.compare(0, temp.prefix.size(), temp.prefix) != 0 ||
        name.compare(name.size() - temp.extension.size(), std::string::npos, temp.extension) != 0 ||
        !std::all_of(name.begin() + static_cast<std::ptrdiff_t>(temp.prefix.size()),
                     name.end() - static_cast<std::ptrdiff_t>(temp.extension.size()),
                     [](unsigned char c) { return std::isalnum(c); }))
      continue;
    struct stat info {};
    if (fstatat(dirfd(folder), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISREG(info.st_mode) && info.st_uid == geteuid() && now - info.st_mtime > kStaleSeconds)
      unlinkat(dirfd(folder), entry->d_name, 0);
  }
  closedir(folder);
}

ReplacingFile::ReplacingFile(const std::string& target) : mTarget(target) {
  struct stat existing {};
  const bool exists = stat(target.c_str(), &existing) == 0;
  if (exists && S_ISDIR(existing.st_mode)) {
    Fail(EISDIR);
    return;
  }
  const TempName temp = TempNameOf(target);
  const std::string pattern = temp.folder + "/" + temp.prefix + std::string(kTempLetters, 'X') + temp.extension;
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  mFd = mkostemps(buffer.data(), static_cast<int>(temp.extension.size()), O_CLOEXEC);
  if (mFd < 0) {
    Fail(errno);
    return;
  }
  mTempPath = buffer.data();
  if (fchmod(mFd, exists ? existing.st_mode & 07777 : NewFileMode()) != 0) Fail(errno);
}

ReplacingFile::~ReplacingFile() {
  if (mFd >= 0) close(mFd);
  if (!mCommitted && !mTempPath.empty()) unlink(mTempPath.c_str());
}

void ReplacingFile::Fail(int error) {
  mError = std::strerror(error);
  if (mFd >= 0) close(mFd);
  mFd = -1;
  if (!mTempPath.empty()) unlink(mTempPath.c_str());
  mTempPath.clear();
}

bool ReplacingFile::Write(std::string_view bytes) {
  while (mFd >= 0 && !bytes.empty()) {
    const ssize_t written = ::write(mFd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      Fail(written < 0 ? errno : ENOSPC);
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return mFd >= 0;
}

bool ReplacingFile::Commit() {
  if (mFd < 0) return false;
  // Flushed before the rename: after a crash the target is either the old
  // file or the whole new one, never a new name over missing data.
  if (fsync(mFd) != 0) {
    Fail(errno);
    return false;
  }
  const int fd = mFd;
  mFd = -1;
  if (close(fd) != 0 || rename(mTempPath.c_str(), mTarget.c_str()) != 0) {
    Fail(errno);
    return false;
  }
  mCommitted = true;
  // The rename itself is made durable too; a folder that cannot be synced
  // (some file systems refuse) still holds the complete file.
  const int folder = open(FolderOf(mTarget).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    fsync(folder);
    close(folder);
  }
  return true;
}
