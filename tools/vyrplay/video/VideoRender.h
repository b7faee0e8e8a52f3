#pragma once
// vyrplay --render OUT.mp4|OUT.mkv|OUT.webm: a karaoke video of a song, the
// karaoke window's screens drawn offscreen at each frame's instant over the
// song rendered offline.
#include <cstdint>
#include <optional>
#include <string>

#include "lyrics/TextEncoding.h"

struct VideoOptions {
  int width = 1280;
  int height = 720;
  int fps = 30;                 // 30 or 60
  int16_t volumePercent = 100;  // the player's volume
  std::optional<TextEncoding> encoding;  // the lyrics' encoding; detected when none
};

/// Renders songPath into outPath (a name VideoContainerFor takes): the audio
/// as --render renders it (limited to -1 dBFS), then a picture per frame, the
/// syllables sung by each frame's instant highlighted. A progress bar on
/// standard error while it runs (on a terminal), a summary on standard output
/// at the end. outPath is replaced only by a complete file. The exit status
/// as RenderSongToFile's.
int RenderVideoToFile(const std::string& outPath, const char* songPath, const VideoOptions& options = {});
