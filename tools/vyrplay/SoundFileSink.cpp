#include "tools/vyrplay/SoundFileSink.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

namespace {

bool EndsWith(const std::string& path, const std::string& tail) {
  if (path.size() < tail.size()) return false;
  return std::equal(tail.rbegin(), tail.rend(), path.rbegin(),
                    [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

// libsndfile says "System error : No space left on device." or "Error : bad
// format."; the player says "No space left on device" and adds its own stop.
std::string Worded(std::string text) {
  for (const char* prefix : {"System error : ", "Error : "})
    if (text.rfind(prefix, 0) == 0) text.erase(0, std::strlen(prefix));
  while (!text.empty() && (text.back() == '.' || std::isspace(static_cast<unsigned char>(text.back()))))
    text.pop_back();
  if (!text.empty()) text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
  return text;
}

}  // namespace

int SoundFileSink::FormatFor(const std::string& path) {
  // RF64 once past 4 GiB (6 h 12 min), where a WAV's sizes would wrap round;
  // a plain RIFF WAVE below, the form most readers know.
  if (EndsWith(path, ".wav")) return SF_FORMAT_RF64 | SF_FORMAT_PCM_16;
  if (EndsWith(path, ".flac")) return SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
  if (EndsWith(path, ".ogg")) return SF_FORMAT_OGG | SF_FORMAT_VORBIS;
  return 0;
}

SoundFileSink::SoundFileSink(int fd, int format, int sampleRate) : mIo{fd} {
  SF_INFO info{};
  info.samplerate = sampleRate;
  info.channels = 2;
  info.format = format;
  static SF_VIRTUAL_IO io = {FdIo::Length, FdIo::Seek, FdIo::Read, FdIo::Write, FdIo::Tell};
  mFile = sf_open_virtual(&io, SFM_WRITE, &info, &mIo);
  if (!mFile) {
    mError = Worded(sf_strerror(nullptr));
    return;
  }
  if ((format & SF_FORMAT_TYPEMASK) == SF_FORMAT_RF64) sf_command(mFile, SFC_RF64_AUTO_DOWNGRADE, nullptr, SF_TRUE);
  // Samples beyond full scale are clipped, never wrapped round.
  sf_command(mFile, SFC_SET_CLIPPING, nullptr, SF_TRUE);
}

SoundFileSink::~SoundFileSink() { Close(); }

bool SoundFileSink::Write(const float* interleaved, int64_t frames) {
  if (!mFile) return false;
  if (sf_writef_float(mFile, interleaved, frames) == frames && mIo.writeError == 0) return true;
  TakeError(sf_strerror(mFile));
  return false;
}

bool SoundFileSink::Close() {
  if (!mFile) return true;
  const int result = sf_close(mFile);
  mFile = nullptr;
  if (result == 0 && mIo.writeError == 0) return true;
  TakeError(sf_error_number(result));
  return false;
}

void SoundFileSink::TakeError(const char* libraryText) {
  // The system's reason when a write failed: libsndfile's Vorbis coder loses
  // it ("Unspecified internal error").
  mError = mIo.writeError != 0 ? std::strerror(mIo.writeError) : Worded(libraryText);
}

sf_count_t SoundFileSink::FdIo::Length(void* user) {
  struct stat info {};
  return fstat(static_cast<FdIo*>(user)->fd, &info) == 0 ? info.st_size : -1;
}

sf_count_t SoundFileSink::FdIo::Seek(sf_count_t offset, int whence, void* user) {
  return lseek(static_cast<FdIo*>(user)->fd, offset, whence);
}

sf_count_t SoundFileSink::FdIo::Read(void* bytes, sf_count_t count, void* user) {
  const int fd = static_cast<FdIo*>(user)->fd;
  sf_count_t done = 0;
  while (done < count) {
    const ssize_t n = read(fd, static_cast<char*>(bytes) + done, static_cast<size_t>(count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += n;
  }
  return done;
}

sf_count_t SoundFileSink::FdIo::Write(const void* bytes, sf_count_t count, void* user) {
  auto* io = static_cast<FdIo*>(user);
  sf_count_t done = 0;
  while (done < count) {
    const ssize_t n = write(io->fd, static_cast<const char*>(bytes) + done, static_cast<size_t>(count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (io->writeError == 0) io->writeError = n < 0 ? errno : ENOSPC;
      break;
    }
    done += n;
  }
  return done;
}

sf_count_t SoundFileSink::FdIo::Tell(void* user) { return lseek(static_cast<FdIo*>(user)->fd, 0, SEEK_CUR); }
