#pragma once
// A video file written through FFmpeg's libraries: H.264 and AAC in MP4 or
// Matroska, VP9 and Opus in WebM, by the file's extension. The audio comes
// first, whole, then the pictures; the muxer interleaves them.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "tools/vyrplay/SongRenderer.h"

struct VideoFormat {
  int width = 1280;
  int height = 720;
  int fps = 30;
  int sampleRate = 48000;
};

/// The container for a file name by its extension (.mp4, .mkv, .webm, any
/// case): FFmpeg's short name; none for another extension.
std::optional<std::string> VideoContainerFor(const std::string& path);

class VideoEncoder : public FrameSink {
 public:
  /// Opens path (an existing file, truncated) for the container its
  /// extension names; see Ok and Error.
  VideoEncoder(const std::string& path, const std::string& container, const VideoFormat& format);
  ~VideoEncoder() override;
  VideoEncoder(const VideoEncoder&) = delete;
  VideoEncoder& operator=(const VideoEncoder&) = delete;

  bool Ok() const { return mError.empty(); }
  const std::string& Error() const { return mError; }

  /// Stereo frames of audio at the format's rate, interleaved; all of them
  /// come before the first picture.
  bool Write(const float* interleaved, int64_t frames) override;
  /// The next picture: width x height pixels of 32 bits in memory order
  /// B, G, R, unused (QImage's RGB32), stride bytes a row.
  bool AddPicture(const uint8_t* bgrx, int stride);
  /// The same picture as the last one once more.
  bool RepeatPicture();
  /// Flushes the encoders and ends the file. False on a write error.
  bool Finish();

 private:
  struct Impl;
  std::unique_ptr<Impl> mImpl;
  std::string mError;
};
