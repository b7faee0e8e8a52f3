#pragma once
// Rendered frames written to a sound file through libsndfile, its format
// chosen by the file name: .wav and .flac as 16-bit PCM, .ogg as Vorbis.
#include <sndfile.h>

#include <string>

#include "tools/vyrplay/SongRenderer.h"

class SoundFileSink : public FrameSink {
 public:
  /// The libsndfile format for path's extension (any case), or 0 when it is
  /// none of .wav, .flac, .ogg.
  static int FormatFor(const std::string& path);

  /// Starts a sound file for stereo at sampleRate in fd, an empty file open
  /// for writing that stays the caller's (Close leaves it open); see Ok and Error.
  SoundFileSink(int fd, int format, int sampleRate);
  ~SoundFileSink() override;
  SoundFileSink(const SoundFileSink&) = delete;
  SoundFileSink& operator=(const SoundFileSink&) = delete;

  bool Ok() const { return mFile != nullptr; }
  /// The reason for the last failure in the player's words ("No space left
  /// on device"), without libsndfile's "System error :" and end mark.
  std::string Error() const { return mError; }
  bool Write(const float* interleaved, int64_t frames) override;
  /// Completes the file (its header); false when that fails.
  bool Close();

 private:
  SNDFILE* mFile = nullptr;
  std::string mError;
};
