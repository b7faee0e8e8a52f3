#pragma once
// Rendered frames written to a sound file through libsndfile, its format
// chosen by the file name: .wav (RF64 past 4 GiB) and .flac as 16-bit PCM,
// .ogg as Vorbis.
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
  /// libsndfile's reads and writes on the file descriptor, the system's
  /// reason for the first failed write kept.
  struct FdIo {
    int fd;
    int writeError = 0;
    static sf_count_t Length(void* user);
    static sf_count_t Seek(sf_count_t offset, int whence, void* user);
    static sf_count_t Read(void* bytes, sf_count_t count, void* user);
    static sf_count_t Write(const void* bytes, sf_count_t count, void* user);
    static sf_count_t Tell(void* user);
  };
  void TakeError(const char* libraryText);

  FdIo mIo;
  SNDFILE* mFile = nullptr;
  std::string mError;
};
