#include "tools/vyrplay/SoundFileSink.h"

#include <algorithm>
#include <cctype>

namespace {

bool EndsWith(const std::string& path, const std::string& tail) {
  if (path.size() < tail.size()) return false;
  return std::equal(tail.rbegin(), tail.rend(), path.rbegin(),
                    [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

}  // namespace

int SoundFileSink::FormatFor(const std::string& path) {
  if (EndsWith(path, ".wav")) return SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  if (EndsWith(path, ".flac")) return SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
  if (EndsWith(path, ".ogg")) return SF_FORMAT_OGG | SF_FORMAT_VORBIS;
  return 0;
}

SoundFileSink::SoundFileSink(const std::string& path, int format, int sampleRate) {
  SF_INFO info{};
  info.samplerate = sampleRate;
  info.channels = 2;
  info.format = format;
  mFile = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!mFile) {
    mError = sf_strerror(nullptr);
    return;
  }
  // Samples beyond full scale are clipped, never wrapped round.
  sf_command(mFile, SFC_SET_CLIPPING, nullptr, SF_TRUE);
}

SoundFileSink::~SoundFileSink() { Close(); }

bool SoundFileSink::Write(const float* interleaved, int64_t frames) {
  if (!mFile) return false;
  if (sf_writef_float(mFile, interleaved, frames) == frames) return true;
  mError = sf_strerror(mFile);
  return false;
}

bool SoundFileSink::Close() {
  if (!mFile) return true;
  const int result = sf_close(mFile);
  mFile = nullptr;
  if (result != 0) mError = sf_error_number(result);
  return result == 0;
}
