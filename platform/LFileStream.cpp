/*
 * Opens a regular file for reading and offers positioning, remaining length and counted reads on
 * its descriptor. A failed open does not throw: the reason is stored, the descriptor stays -1, and
 * GetBytes later returns that reason. The file position lives in the kernel, shared by the marker
 * calls and the reads.
 */
#include "LFileStream.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
/// 0 for a regular file, else why it is refused.
int RefusalOf(mode_t mode) {
  if (S_ISREG(mode)) return 0;
  if (S_ISDIR(mode)) return EISDIR;
  if (S_ISFIFO(mode)) return kOpenErrNamedPipe;
  if (S_ISCHR(mode) || S_ISBLK(mode)) return kOpenErrDevice;
  return kOpenErrNotRegular;
}

std::string PathOf(const FSSpec& fileSpec) {
  char path[256];
  FSSpecToPath(fileSpec, path, sizeof path);
  return path;
}
}  // namespace

LFileStream::LFileStream(const char* path) : mFileHandle(-1), mOpenError(0) {
  // Non-blocking, so that opening a named pipe with no writer returns at once;
  // the file's type is known only once it is open.
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    mOpenError = errno;
    return;
  }
  struct stat info;
  if (::fstat(fd, &info) != 0) mOpenError = errno;
  else mOpenError = RefusalOf(info.st_mode);
  // The file is known to be regular by now, so the flag needed only for opening is taken off
  // again.
  if (mOpenError == 0 && ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) mOpenError = errno;
  if (mOpenError != 0) {
    ::close(fd);
    return;
  }
  mFileHandle = fd;
}

// The temporary path string lives until the delegated constructor has returned.
LFileStream::LFileStream(const FSSpec* inFileSpec) : LFileStream(PathOf(*inFileSpec).c_str()) {}

LFileStream::~LFileStream() {
  if (mFileHandle >= 0) ::close(mFileHandle);
  mFileHandle = -1;
}

void LFileStream::SetMarker(int32_t inOffset, EStreamFrom inFromWhere) {
  const int whence = inFromWhere == streamFrom_End      ? SEEK_END
                     : inFromWhere == streamFrom_Marker ? SEEK_CUR
                                                        : SEEK_SET;
  if (mFileHandle >= 0) ::lseek(mFileHandle, inOffset, whence);
}

int32_t LFileStream::GetMarker() const {
  if (mFileHandle < 0) return 0;
  const off_t pos = ::lseek(mFileHandle, 0, SEEK_CUR);
  return pos < 0 ? 0 : static_cast<int32_t>(pos);
}

int64_t LFileStream::BytesLeft() const {
  struct stat st;
  if (mFileHandle < 0 || ::fstat(mFileHandle, &st) != 0) return -1;
  // Seeking by 0 from the current place reports the position without moving it.
  const off_t pos = ::lseek(mFileHandle, 0, SEEK_CUR);
  // A marker set beyond the end gives 0, which keeps -1 for failure alone.
  return pos < 0 ? -1 : std::max<int64_t>(0, int64_t{st.st_size} - pos);
}

int32_t LFileStream::PutBytes(const void*, int32_t&) { return 0; }

int32_t LFileStream::GetBytes(void* outBuffer, int32_t& ioByteCount) {
  const int32_t wanted = ioByteCount < 0 ? 0 : ioByteCount;
  ioByteCount = 0;
  if (mFileHandle < 0) return mOpenError;
  auto* out = static_cast<char*>(outBuffer);
  while (ioByteCount < wanted) {
    // A read may bring fewer bytes than asked, so the loop continues after those already stored.
    const ssize_t got = ::read(mFileHandle, out + ioByteCount, static_cast<size_t>(wanted - ioByteCount));
    if (got < 0) {
      // A signal interrupted the call before any data came; it is simply repeated.
      if (errno == EINTR) continue;
      return errno;
    }
    // The end is no error: asking for 100 bytes with 30 left returns 0 and a count of 30.
    if (got == 0) break;  // end of file
    ioByteCount += static_cast<int32_t>(got);
  }
  return 0;
}
