/*
 * Turns interleaved float sound and 32-bit pictures into one compressed media file. The
 * constructor builds the whole chain. Write then converts samples into a FIFO that DrainAudio cuts
 * into encoder-sized frames, while AddPicture converts colours into a frame that RepeatPicture
 * numbers and sends. Both paths meet in Encode, which hands packets to the muxer. All sound has to
 * come before the first picture, and Finish comes last. The first failure stays in mError and
 * makes later calls return false.
 */
#include "tools/vyrplay/video/VideoEncoder.h"

#include <strings.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace {

std::string AvText(int error) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(error, text, sizeof text);
  return text;
}

struct CodecContextFree {
  void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameFree {
  void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFree {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};

}  // namespace

struct VideoEncoder::Impl {
  AVFormatContext* format = nullptr;
  std::unique_ptr<AVCodecContext, CodecContextFree> video, audio;
  AVStream* videoStream = nullptr;
  AVStream* audioStream = nullptr;
  std::unique_ptr<AVFrame, FrameFree> picture, sound;
  std::unique_ptr<AVPacket, PacketFree> packet{av_packet_alloc()};
  SwsContext* scale = nullptr;
  SwrContext* resample = nullptr;
  AVAudioFifo* fifo = nullptr;
  int64_t pictures = 0;
  int64_t samples = 0;
  bool headerWritten = false;

  // Also runs after a constructor that stopped partway, so any of these pointers may still be
  // null. Finish closes pb and leaves it null, which keeps the file from being closed twice. The
  // streams belong to format and go with it.
  ~Impl() {
    if (format) {
      if (format->pb) avio_closep(&format->pb);
      avformat_free_context(format);
    }
    sws_freeContext(scale);
    swr_free(&resample);
    if (fifo) av_audio_fifo_free(fifo);
  }

  // Sends frame (nil: the end) to codec and writes every packet it gives back.
  std::string Encode(AVCodecContext* codec, AVStream* stream, AVFrame* frame) {
    int r = avcodec_send_frame(codec, frame);
    if (r < 0) return AvText(r);
    // One frame may yield no packet or several. EAGAIN means the encoder wants more input and EOF
    // ends a flush, so both count as success below.
    while ((r = avcodec_receive_packet(codec, packet.get())) >= 0) {
      // The muxer may choose its own stream time base when the header is written. With a codec
      // base of 1/30 and a stream base of 1/15360, for example, time 3 becomes 1536.
      av_packet_rescale_ts(packet.get(), codec->time_base, stream->time_base);
      packet->stream_index = stream->index;
      // The muxer takes over the packet's data and leaves the packet blank, so the same one serves
      // the next round.
      if ((r = av_interleaved_write_frame(format, packet.get())) < 0) return AvText(r);
    }
    return r == AVERROR(EAGAIN) || r == AVERROR_EOF ? "" : AvText(r);
  }

  // Encodes whole encoder frames of the audio waiting, or all of it at the end.
  std::string DrainAudio(bool all) {
    // A frame size of 0 means the encoder takes any length. The fallback must match the one that
    // sized the sound buffer in the constructor, or a read could overrun it.
    const int size = audio->frame_size > 0 ? audio->frame_size : 1024;
    // With 2500 samples waiting and a size of 1024, two frames go out and 452 samples stay; when
    // all is true, those 452 follow as a short last frame.
    while (av_audio_fifo_size(fifo) >= size || (all && av_audio_fifo_size(fifo) > 0)) {
      const int n = std::min(size, av_audio_fifo_size(fifo));
      // The encoder may still hold a reference to the previous buffer, so it must not be
      // overwritten in place.
      if (av_frame_make_writable(sound.get()) < 0) return "out of memory";
      sound->nb_samples = n;
      av_audio_fifo_read(fifo, reinterpret_cast<void**>(sound->data), n);
      // The audio time base is one sample, so the running sample count is the timestamp: 0, 1024,
      // 2048 and so on.
      sound->pts = samples;
      samples += n;
      if (std::string e = Encode(audio.get(), audioStream, sound.get()); !e.empty()) return e;
    }
    return {};
  }
};

std::optional<std::string> VideoContainerFor(const std::string& path) {
  const std::size_t dot = path.rfind('.');
  // A slash after the last dot means the dot is in a directory name: "a.mp4/song" has no
  // extension.
  if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return std::nullopt;
  const char* ext = path.c_str() + dot;
  if (strcasecmp(ext, ".mp4") == 0) return "mp4";
  if (strcasecmp(ext, ".mkv") == 0) return "matroska";
  if (strcasecmp(ext, ".webm") == 0) return "webm";
  return std::nullopt;
}

VideoEncoder::VideoEncoder(const std::string& path, const std::string& container, const VideoFormat& f)
    : mImpl(std::make_unique<Impl>()) {
  Impl& m = *mImpl;
  // The encoders' chatter is not the user's business; errors come back as results.
  av_log_set_level(AV_LOG_ERROR);
  if (avformat_alloc_output_context2(&m.format, nullptr, container.c_str(), path.c_str()) < 0 || !m.format) {
    mError = "FFmpeg has no " + container + " writer";
    return;
  }
  const bool webm = container == "webm";
  const AVCodec* videoCodec = avcodec_find_encoder_by_name(webm ? "libvpx-vp9" : "libx264");
  const AVCodec* audioCodec = avcodec_find_encoder_by_name(webm ? "libopus" : "aac");
  if (!videoCodec || !audioCodec) {
    mError = std::string("FFmpeg has no ") + (webm ? "VP9 or Opus" : "H.264 or AAC") + " encoder";
    return;
  }
  // Such containers keep the codec setup data once in their header. The flag has to be set on each
  // encoder before it is opened.
  const bool globalHeader = m.format->oformat->flags & AVFMT_GLOBALHEADER;

  m.video.reset(avcodec_alloc_context3(videoCodec));
  AVCodecContext* v = m.video.get();
  v->width = f.width;
  v->height = f.height;
  v->time_base = AVRational{1, f.fps};
  v->framerate = AVRational{f.fps, 1};
  v->pix_fmt = AV_PIX_FMT_YUV420P;
  v->gop_size = 2 * f.fps;  // a key frame every two seconds, for seeking players
  v->thread_count = 0;
  if (globalHeader) v->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  AVDictionary* options = nullptr;
  if (webm) {
    av_dict_set(&options, "deadline", "realtime", 0);
    av_dict_set(&options, "cpu-used", "8", 0);
    av_dict_set(&options, "row-mt", "1", 0);
    av_dict_set(&options, "crf", "32", 0);
    // A zero bit rate lets crf alone set the VP9 quality; otherwise the rate would limit it.
    v->bit_rate = 0;
  } else {
    // Flat colours and sharp text: few bits, and a fast preset keeps up.
    av_dict_set(&options, "preset", "veryfast", 0);
    av_dict_set(&options, "tune", "animation", 0);
    av_dict_set(&options, "crf", "20", 0);
  }
  int r = avcodec_open2(v, videoCodec, &options);
  // Entries the encoder did not recognise remain in the dictionary, so it is freed whether or not
  // opening worked.
  av_dict_free(&options);
  if (r < 0) {
    mError = "the video encoder cannot start: " + AvText(r);
    return;
  }
  m.videoStream = avformat_new_stream(m.format, nullptr);
  // Copied only after opening, which fills in the setup data that the container header needs.
  avcodec_parameters_from_context(m.videoStream->codecpar, v);
  m.videoStream->time_base = v->time_base;

  m.audio.reset(avcodec_alloc_context3(audioCodec));
  AVCodecContext* a = m.audio.get();
  a->sample_rate = f.sampleRate;
  av_channel_layout_default(&a->ch_layout, 2);
  // The Opus encoder takes interleaved floats, the AAC one a separate plane per channel. The
  // resampler, FIFO and sound frame all follow this choice.
  a->sample_fmt = webm ? AV_SAMPLE_FMT_FLT : AV_SAMPLE_FMT_FLTP;
  a->bit_rate = webm ? 128000 : 192000;
  a->time_base = AVRational{1, f.sampleRate};
  if (globalHeader) a->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if ((r = avcodec_open2(a, audioCodec, nullptr)) < 0) {
    mError = "the audio encoder cannot start: " + AvText(r);
    return;
  }
  m.audioStream = avformat_new_stream(m.format, nullptr);
  avcodec_parameters_from_context(m.audioStream->codecpar, a);
  m.audioStream->time_base = a->time_base;

  m.picture.reset(av_frame_alloc());
  m.picture->format = v->pix_fmt;
  m.picture->width = v->width;
  m.picture->height = v->height;
  m.sound.reset(av_frame_alloc());
  m.sound->format = a->sample_fmt;
  av_channel_layout_copy(&m.sound->ch_layout, &a->ch_layout);
  m.sound->sample_rate = a->sample_rate;
  m.sound->nb_samples = a->frame_size > 0 ? a->frame_size : 1024;
  if (av_frame_get_buffer(m.picture.get(), 0) < 0 || av_frame_get_buffer(m.sound.get(), 0) < 0) {
    mError = "out of memory";
    return;
  }
  m.scale = sws_getContext(f.width, f.height, AV_PIX_FMT_BGR0, f.width, f.height, AV_PIX_FMT_YUV420P, SWS_BILINEAR,
                           nullptr, nullptr, nullptr);
  AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
  // Both rates are equal, so only the sample layout changes and n frames in give n out.
  swr_alloc_set_opts2(&m.resample, &a->ch_layout, a->sample_fmt, a->sample_rate, &stereo, AV_SAMPLE_FMT_FLT,
                      f.sampleRate, 0, nullptr);
  m.fifo = av_audio_fifo_alloc(a->sample_fmt, 2, 4 * m.sound->nb_samples);
  if (!m.scale || !m.resample || swr_init(m.resample) < 0 || !m.fifo) {
    mError = "the picture or sound converter cannot start";
    return;
  }
  // Opening truncates the file, so it waits until the encoders and converters have started.
  if ((r = avio_open(&m.format->pb, path.c_str(), AVIO_FLAG_WRITE)) < 0) {
    mError = AvText(r);
    return;
  }
  if ((r = avformat_write_header(m.format, nullptr)) < 0) {
    mError = AvText(r);
    return;
  }
  m.headerWritten = true;
}

VideoEncoder::~VideoEncoder() = default;

bool VideoEncoder::Write(const float* interleaved, int64_t frames) {
  if (!Ok()) return false;
  Impl& m = *mImpl;
  while (frames > 0) {
    // Works in blocks of at most 4096 frames: 10000 become 4096, 4096 and 1808.
    const int n = static_cast<int>(std::min<int64_t>(frames, 4096));
    uint8_t** converted = nullptr;
    av_samples_alloc_array_and_samples(&converted, nullptr, 2, n, m.audio->sample_fmt, 0);
    const auto* in = reinterpret_cast<const uint8_t*>(interleaved);
    const int got = swr_convert(m.resample, converted, n, &in, n);
    if (got > 0) av_audio_fifo_write(m.fifo, reinterpret_cast<void**>(converted), got);
    // The samples and the array of plane pointers are separate allocations; the samples go first
    // because they are reached through the array.
    av_freep(&converted[0]);
    av_freep(&converted);
    if (got < 0) mError = "the sound cannot be converted";
    else mError = m.DrainAudio(false);
    if (!Ok()) return false;
    interleaved += 2 * n;
    frames -= n;
  }
  return true;
}

bool VideoEncoder::AddPicture(const uint8_t* bgrx, int stride) {
  if (!Ok()) return false;
  Impl& m = *mImpl;
  if (av_frame_make_writable(m.picture.get()) < 0) {
    mError = "out of memory";
    return false;
  }
  sws_scale(m.scale, &bgrx, &stride, 0, m.video->height, m.picture->data, m.picture->linesize);
  return RepeatPicture();
}

// Sends whatever picture still holds, so an AddPicture must have come before. AddPicture itself
// ends here, so both share one numbering.
bool VideoEncoder::RepeatPicture() {
  if (!Ok()) return false;
  Impl& m = *mImpl;
  if (m.pictures == 0) mError = m.DrainAudio(true);  // the sound's last part before the pictures
  if (!Ok()) return false;
  if (av_frame_make_writable(m.picture.get()) < 0) {
    mError = "out of memory";
    return false;
  }
  // The time base is one picture, so at 30 a second number 45 appears at 1.5 seconds.
  m.picture->pts = m.pictures++;
  mError = m.Encode(m.video.get(), m.videoStream, m.picture.get());
  return Ok();
}

bool VideoEncoder::Finish() {
  if (!Ok()) return false;
  Impl& m = *mImpl;
  // Without any picture the leftover sound has not been drained yet, and it must reach the encoder
  // before the flush.
  if (m.pictures == 0) mError = m.DrainAudio(true);
  if (Ok()) mError = m.Encode(m.audio.get(), m.audioStream, nullptr);
  if (Ok()) mError = m.Encode(m.video.get(), m.videoStream, nullptr);
  if (!Ok()) return false;
  int r = av_write_trailer(m.format);
  // Closing writes out buffered bytes, so a late write error can still show up here.
  if (r >= 0) r = avio_closep(&m.format->pb);
  if (r < 0) mError = AvText(r);
  return Ok();
}
