// vyrplay --render OUT.mp4: the video read back with FFmpeg's own libraries,
// its streams and length probed and its pictures decoded around the times of
// the demo song's syllables.
#include "tools/vyrplay/video/VideoRender.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include "song/KaraokeRecord.h"
#include "songload/SongLoader.h"
#include "song/TempoMap.h"
#include "song/TrackCursor.h"
#include "support/PrivateDir.h"
#include "support/TestSoundFont.h"
#include "tools/vyrplay/SongRenderer.h"

namespace {

struct Probe {
  std::vector<std::string> codecs;  // of the streams, in order
  double seconds = 0;               // the container's duration
  double audioSeconds = 0;
  int width = 0, height = 0, fps = 0;
  // Pixels of the highlight colour in each decoded picture, by frame number.
  std::map<int64_t, int> hilitePixels;
};

// Near the Classic scheme's highlight (255, 255, 0) after lossy coding, and
// far from its words still to be sung (128, 255, 128) and its background.
bool IsHilite(const uint8_t* rgb) { return rgb[0] > 200 && rgb[1] > 200 && rgb[2] < 90; }

Probe Read(const std::string& path) {
  Probe p;
  AVFormatContext* format = nullptr;
  if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return p;
  avformat_find_stream_info(format, nullptr);
  p.seconds = format->duration / double(AV_TIME_BASE);
  int video = -1;
  for (unsigned i = 0; i < format->nb_streams; ++i) {
    const AVStream* s = format->streams[i];
    p.codecs.push_back(avcodec_get_name(s->codecpar->codec_id));
    if (s->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) video = int(i);
    if (s->codecpar->codec_type == AVMEDIA_TYPE_AUDIO && s->duration > 0) p.audioSeconds = s->duration * av_q2d(s->time_base);
  }
  if (video < 0) return p;
  const AVStream* vs = format->streams[video];
  p.width = vs->codecpar->width;
  p.height = vs->codecpar->height;
  p.fps = int(std::lround(av_q2d(vs->avg_frame_rate)));
  const AVCodec* codec = avcodec_find_decoder(vs->codecpar->codec_id);
  AVCodecContext* decoder = avcodec_alloc_context3(codec);
  avcodec_parameters_to_context(decoder, vs->codecpar);
  avcodec_open2(decoder, codec, nullptr);
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  SwsContext* toRgb = nullptr;
  std::vector<uint8_t> rgb(size_t(p.width) * p.height * 3);
  const auto take = [&] {
    while (avcodec_receive_frame(decoder, frame) >= 0) {
      toRgb = sws_getCachedContext(toRgb, frame->width, frame->height, AVPixelFormat(frame->format), p.width, p.height,
                                   AV_PIX_FMT_RGB24, SWS_POINT, nullptr, nullptr, nullptr);
      uint8_t* planes[1] = {rgb.data()};
      int strides[1] = {p.width * 3};
      sws_scale(toRgb, frame->data, frame->linesize, 0, frame->height, planes, strides);
      int n = 0;
      for (size_t i = 0; i < rgb.size(); i += 3) n += IsHilite(&rgb[i]);
      const int64_t number = std::llround(frame->best_effort_timestamp * av_q2d(vs->time_base) * p.fps);
      p.hilitePixels[number] = n;
    }
  };
  while (av_read_frame(format, packet) >= 0) {
    if (packet->stream_index == video) avcodec_send_packet(decoder, packet), take();
    av_packet_unref(packet);
  }
  avcodec_send_packet(decoder, nullptr);
  take();
  sws_freeContext(toRgb);
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&decoder);
  avformat_close_input(&format);
  return p;
}

}  // namespace

TEST(VideoRender, TheDemoAsAVideoEachSyllableLitFromTheFirstFrameAtOrAfterItsTime) {
  if (!UseTestSoundFont()) GTEST_SKIP() << kTimGM6mb << " is not installed";
  const std::string demo = VYR_EXAMPLES_DIR "/demo.kar";
  const std::string out = PrivateDir() + "/demo.mp4";
  VideoOptions options;
  options.width = 640;
  options.height = 360;
  ASSERT_EQ(RenderVideoToFile(out, demo.c_str(), options), 0);
  const Probe p = Read(out);
  EXPECT_EQ(p.codecs, (std::vector<std::string>{"h264", "aac"}));
  EXPECT_EQ(p.width, 640);
  EXPECT_EQ(p.height, 360);
  EXPECT_EQ(p.fps, 30);

  // The song lasts to its last event; the video as long as its sound (the
  // release of the last notes after it), to a frame.
  const SongLoadResult loaded = LoadSongFromFile(demo.c_str());
  const TempoMap map(*loaded.song);
  const double songSeconds = map.EndNs() / 1e9;
  EXPECT_GE(p.seconds, songSeconds - 1.0 / 30);
  EXPECT_LE(p.seconds, songSeconds + SongRenderer::kMaxTailUs / 1e6);
  EXPECT_NEAR(double(p.hilitePixels.size()) / 30, p.audioSeconds, 1.0 / 30 + 0.03) << "a picture for each frame";

  // Each syllable's first lit frame is the first at or after its time: the
  // picture grows by its highlight there and not a frame before.
  int checked = 0;
  int paragraph = -1;
  for (TrackCursor c(*loaded.song->mKarVirtualTrack); !c.AtEnd(); c.Next()) {
    const bool newScreen = std::exchange(paragraph, KaraokePrmRecFromBytes(c.Event().DataPtr() + 2).prgrNum) != paragraph;
    const int64_t us = map.NsAt(c.Event().mDate) / 1000;
    const int64_t frame = (us * 30 + 999'999) / 1'000'000;  // the first frame whose instant is at or after us
    SCOPED_TRACE("syllable at " + std::to_string(us) + " us, frame " + std::to_string(frame));
    ASSERT_TRUE(p.hilitePixels.count(frame) && p.hilitePixels.count(frame - 1));
    const int before = p.hilitePixels.at(frame - 1), at = p.hilitePixels.at(frame);
    if (newScreen && before > 0) {
      // The next paragraph's screen comes with its first syllable: the
      // highlight of the one before is gone at that frame, not earlier.
      EXPECT_GT(at, 20);
      EXPECT_LT(at, before);
    } else {
      EXPECT_GT(at, before + 20) << "lit at the frame, not before";
    }
    if (p.hilitePixels.count(frame - 2)) {
      EXPECT_LE(std::abs(p.hilitePixels.at(frame - 2) - before), 20) << "nothing lit early";
    }
    ++checked;
  }
  EXPECT_EQ(checked, 42);
}

TEST(VideoRender, WebmCarriesVp9AndOpusAndAnotherNameIsRefused) {
  if (!UseTestSoundFont()) GTEST_SKIP() << kTimGM6mb << " is not installed";
  const std::string demo = VYR_EXAMPLES_DIR "/demo.kar";
  VideoOptions options;
  options.width = 320;
  options.height = 180;
  options.fps = 60;
  ASSERT_EQ(RenderVideoToFile(PrivateDir() + "/demo.webm", demo.c_str(), options), 0);
  const Probe p = Read(PrivateDir() + "/demo.webm");
  EXPECT_EQ(p.codecs, (std::vector<std::string>{"vp9", "opus"}));
  EXPECT_EQ(p.fps, 60);
  EXPECT_EQ(RenderVideoToFile(PrivateDir() + "/demo.avi", demo.c_str(), options), 1);
}
