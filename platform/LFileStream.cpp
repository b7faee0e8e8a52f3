#include "LFileStream.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

LFileStream::LFileStream(const FSSpec* inFileSpec) : mFileHandle(-1), mOpenError(0) {
  char path[1024];
  FSSpecToPath(*inFileSpec, path, sizeof path);
  mFileHandle = ::open(path, O_RDONLY | O_CLOEXEC);
  if (mFileHandle < 0) mOpenError = errno;
}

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

int32_t LFileStream::PutBytes(const void*, int32_t&) { return 0; }

int32_t LFileStream::GetBytes(void* outBuffer, int32_t& ioByteCount) {
  const int32_t wanted = ioByteCount < 0 ? 0 : ioByteCount;
  ioByteCount = 0;
  if (mFileHandle < 0) return mOpenError;
  auto* out = static_cast<char*>(outBuffer);
  while (ioByteCount < wanted) {
    const ssize_t got = ::read(mFileHandle, out + ioByteCount, static_cast<size_t>(wanted - ioByteCount));
    if (got < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (got == 0) break;  // end of file
    ioByteCount += static_cast<int32_t>(got);
  }
  return 0;
}
