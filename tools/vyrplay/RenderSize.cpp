/*
 * Works out from a song's tempo map and events, with nothing synthesized, how long its render will
 * be, and from that how many bytes it needs. The length is checked against the suspicious limit,
 * then the bytes against the free space of the target's folder; the first check that fails gives
 * the user's sentence. The length is built on SongRenderer's own limits, so a change in how the
 * renderer ends a song belongs here too.
 */
#include "tools/vyrplay/RenderSize.h"

#include <sndfile.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "song/IndSong.h"
#include "song/TempoMap.h"
#include "song/TrackCursor.h"
#include "tools/vyrplay/SongRenderer.h"

namespace {

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

// The last tick of a message that can sound (a channel message), -1 when none.
int32_t LastChannelTick(const IndSong& song) {
  int32_t last = -1;
  for (int16_t t = 0; t < song.GetNumTracks(); ++t) {
    const IndTrack* track = song.GetTrack(t);
    if (!track) continue;
    for (TrackCursor c(*track); !c.AtEnd(); c.Next())
      if (c.Event().mStatus >= 0x80 && c.Event().mStatus < 0xF0) last = std::max(last, c.Event().mDate);
  }
  return last;
}

// Bytes per stereo frame of a PCM format's samples; 0 for a compressed one.
int64_t FrameBytes(int format) {
  // The container is masked off, so WAV and RF64 count alike. FLAC with 16-bit samples also gets 4
  // here, which is why ExpectedRenderBytes excludes it by container.
  switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_16:
      return 4;
    case SF_FORMAT_PCM_24:
      return 6;
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT:
      return 8;
    default:
      return 0;
  }
}

}  // namespace

int64_t ExpectedRenderUs(const IndSong& song) {
  const TempoMap map(song);
  const int64_t endUs = map.EndNs() / 1000;
  const int32_t lastTick = LastChannelTick(song);
  // Without a channel message the sound is taken to end at 0, so a long song of meta events alone
  // counts as silence.
  const int64_t lastUs = lastTick < 0 ? 0 : map.NsAt(lastTick) / 1000;
  const int64_t soundUs = endUs - lastUs > SongRenderer::kMaxEndSilenceUs ? lastUs : endUs;
  // The tail is taken off the cap before it is added back, so the sum never passes kMaxAudioUs.
  return std::min(soundUs, SongRenderer::kMaxAudioUs - SongRenderer::kMaxTailUs) + SongRenderer::kMaxTailUs;
}

int64_t ExpectedRenderBytes(int64_t audioUs, double rate, int format, bool throughFloatFile) {
  const auto frames = static_cast<int64_t>(static_cast<double>(audioUs) * rate / 1e6);
  constexpr int64_t kHeaderBytes = 4096;  // the file's chunks besides its samples, with room to spare
  const int64_t pcm = FrameBytes(format);
  // A minute at 48000 Hz is 2,880,000 frames: 11,524,096 bytes as 16-bit WAV, and 34,568,192 with
  // the float file beside it.
  int64_t bytes = pcm > 0 && (format & SF_FORMAT_TYPEMASK) != SF_FORMAT_FLAC ? kHeaderBytes + frames * pcm : 0;
  if (throughFloatFile) bytes += kHeaderBytes + frames * FrameBytes(SF_FORMAT_FLOAT);
  return bytes;
}

int64_t FreeBytesIn(const std::string& folder) {
  struct statvfs info {};
  if (statvfs(folder.c_str(), &info) != 0) return -1;
  // f_bavail counts blocks of f_frsize bytes.
  return static_cast<int64_t>(info.f_bavail) * static_cast<int64_t>(info.f_frsize);
}

std::string RenderRefusal(const std::string& outPath, const std::string& songPath, int64_t audioUs, double rate,
                          int format, bool throughFloatFile, bool fullLength,
                          const std::function<int64_t(const std::string& folder)>& freeBytes) {
  const int64_t bytes = ExpectedRenderBytes(audioUs, rate, format, throughFloatFile);
  // The length is told with the size of the file it makes; the room needed counts the float file too.
  const int64_t fileBytes = ExpectedRenderBytes(audioUs, rate, format, false);
  const std::string size = fileBytes > 0 ? " (" + ByteSize(fileBytes) + ")" : "";
  if (audioUs > kSuspiciousRenderUs && !fullLength)
    return Quoted(songPath) + " would render " + Length(static_cast<double>(audioUs) / 1e6) + " of audio" + size +
           ". A render of more than " + Length(static_cast<double>(kSuspiciousRenderUs) / 1e6) +
           " starts only with --full-length (a damaged song can seem to last up to a day).";
  // Zero means a compressed target and no float file: there is no size to hold against the free
  // space.
  if (bytes == 0) return {};
  // A bare file name has an empty parent, which stands for the current folder.
  const std::string parent = std::filesystem::path(outPath).parent_path().string();
  const int64_t free = freeBytes(parent.empty() ? "." : parent);
  // Free space that cannot be told (-1) does not stop the render.
  if (free < 0 || free >= bytes) return {};
  return Quoted(outPath) + " cannot be written: the render takes " + ByteSize(bytes) + ", and its folder has " +
         ByteSize(free) + " free.";
}

std::string ByteSize(int64_t bytes) {
  char text[32];
  const double value = static_cast<double>(bytes);
  if (value >= 1e9) std::snprintf(text, sizeof text, "%.1f GB", value / 1e9);
  else if (value >= 1e6) std::snprintf(text, sizeof text, "%.0f MB", value / 1e6);
  else std::snprintf(text, sizeof text, "%.0f KB", value / 1e3);
  return text;
}

std::string Length(double seconds) {
  struct Unit {
    double seconds;
    const char* name;
  };
  char text[48];
  for (const Unit unit : {Unit{365.25 * 86400, "years"}, Unit{86400, "days"}, Unit{3600, "hours"},
                          Unit{60, "minutes"}}) {
    // Two of a unit are needed before it is used, so the plural names fit: 5400 s gives "90
    // minutes", 86400 s "24 hours".
    if (seconds >= 2 * unit.seconds) {
      std::snprintf(text, sizeof text, "%.0f %s", seconds / unit.seconds, unit.name);
      return text;
    }
  }
  std::snprintf(text, sizeof text, "%.0f s", seconds);
  return text;
}
