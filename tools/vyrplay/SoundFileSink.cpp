#include "tools/vyrplay/SoundFileSink.h"

#include <algorithm>
#include <cctype>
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
  if (EndsWith(path, ".wav")) return SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  if (EndsWith(path, ".flac")) return SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
  if (EndsWith(path, ".ogg")) return SF_FORMAT_OGG | SF_FORMAT_VORBIS;
  return 0;
}

SoundFileSink::SoundFileSink(int fd, int format, int sampleRate) {
  SF_INFO info{};
  info.samplerate = sampleRate;
  info.channels = 2;
  info.format = format;
  mFile = sf_open_fd(fd, SFM_WRITE, &info, SF_FALSE);
  if (!mFile) {
    mError = Worded(sf_strerror(nullptr));
    return;
  }
  // Samples beyond full scale are clipped, never wrapped round.
  sf_command(mFile, SFC_SET_CLIPPING, nullptr, SF_TRUE);
}

SoundFileSink::~SoundFileSink() { Close(); }

bool SoundFileSink::Write(const float* interleaved, int64_t frames) {
  if (!mFile) return false;
  if (sf_writef_float(mFile, interleaved, frames) == frames) return true;
  mError = Worded(sf_strerror(mFile));
  return false;
}

bool SoundFileSink::Close() {
  if (!mFile) return true;
  const int result = sf_close(mFile);
  mFile = nullptr;
  if (result != 0) mError = Worded(sf_error_number(result));
  return result == 0;
}
