#include "tools/vyrplay/video/VideoRender.h"

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <optional>

#include <QApplication>

#include "engine/MIDIPlayerEngine.h"
#include "engine/virtual/VirtualClock.h"
#include "karaoke/KarEngine.h"
#include "platform/ReplacingFile.h"
#include "platform/VyrError.h"
#include "session/PlayerSession.h"
#include "session/SongOpen.h"
#include "song/TempoMap.h"
#include "tools/vyrplay/RenderCommand.h"
#include "tools/vyrplay/RenderProgress.h"
#include "tools/vyrplay/SilentDevice.h"
#include "tools/vyrplay/SongRenderer.h"
#include "tools/vyrplay/StopSignals.h"
#include "tools/vyrplay/video/KaraokeScreen.h"
#include "tools/vyrplay/video/VideoEncoder.h"

namespace {

constexpr int kExitOk = 0;

// The instant of frame n from Play, in whole us cut: a syllable dated at or
// before it (in whole us) is at or before the frame's exact instant.
int64_t FrameUs(int64_t n, int fps) { return n * 1'000'000 / fps; }

// The karaoke screens of songPath, a picture per frame for frames frames,
// into encoder; false when stopped, when the encoder fails (its Error says
// why) or when the song cannot be played (*error says why). The engine plays the
// song on its virtual clock, silently, as for --lyrics; before each frame
// every alarm due by its instant is delivered and shown.
bool EncodePictures(const char* songPath, const VideoOptions& options, int64_t frames, VideoEncoder& encoder,
                    ProgressBar& bar, int64_t barFrom, std::string* error) {
  KaraokeScreen screen(options.width, options.height);
  auto* clock = new VirtualClock;  // the session's engine owns it
  int64_t playUs = 0;
  PlayerSession session(clock);  // taken down, whatever happens, before the screen
  session.InstallOutput(new SilentDevice);
  session.StartKaraoke(screen.Display());
  session.Karaoke()->SetEncodingChoice(options.encoding);
  OpenSteps steps;
  steps.mayStart = [&] {
    playUs = clock->NowUs();
    return true;
  };
  OpenResult opened = session.Open(songPath, steps);
  if (!opened.opened) {
    *error = opened.error;
    return false;
  }
  MIDIPlayer_Task();  // the titles screen, before the first alarm
  for (int64_t n = 0; n < frames; ++n) {
    const int64_t at = FrameUs(n, options.fps);
    for (int64_t due; clock->NextAlarm(&due) && due <= playUs + at;) {
      clock->FireNext();
      MIDIPlayer_Task();
    }
    const bool ok = screen.Changed(at) ? [&] {
      const QImage& picture = screen.Paint();
      return encoder.AddPicture(picture.constBits(), static_cast<int>(picture.bytesPerLine()));
    }()
                                       : encoder.RepeatPicture();
    if (!ok) return false;
    bar.Show(barFrom + at);
    if (StopSignalled()) return false;
  }
  return true;
}

}  // namespace

int RenderVideoToFile(const std::string& outPath, const char* songPath, const VideoOptions& options) {
  InstallStopSignals();
  signal(SIGXFSZ, SIG_IGN);
  const std::optional<std::string> container = VideoContainerFor(outPath);
  if (!container) return Fail(Quoted(outPath) + ": the video file's name must end in .mp4, .mkv or .webm.");
  OpenedSong opened = OpenSongToPlay(songPath);
  if (!opened.song) return Fail(opened.error);
  // Temporaries that a killed render left beside the target go first, as for sound files.
  RemoveStaleTemporaries(outPath);
  ReplacingFile out(outPath);
  if (!out.Ok()) return CannotWrite(outPath, out.Error());
  std::string whyNot;
  const OfflineSynthPtr synth = StartRenderSynth(&whyNot);
  if (!synth) return Fail(whyNot);
  if (StopSignalled()) return Stopped(outPath);
  VideoFormat format;
  format.width = options.width;
  format.height = options.height;
  format.fps = options.fps;
  format.sampleRate = static_cast<int>(VyrOfflineSynth_SampleRate(synth.get()));
  VideoEncoder encoder(out.TempPath(), *container, format);
  if (!encoder.Ok()) return CannotWrite(outPath, encoder.Error());

  // The sound first, whole: its length sets the number of pictures.
  const int64_t songUs = std::min(TempoMap(*opened.song).EndNs() / 1000, SongRenderer::kMaxAudioUs);
  ProgressBar bar(2 * songUs);
  const auto start = std::chrono::steady_clock::now();
  SongRenderer renderer(
      synth.get(), encoder,
      [&bar, &renderer](int64_t us) {
        bar.Show(us);
        if (StopSignalled()) renderer.Abandon();
      },
      true);
  try {
    PlaybackControls controls;
    controls.volumePercent = options.volumePercent;
    renderer.Finish(PlayOnVirtualClock(opened.song.get(), renderer, controls));
  } catch (const VyrError& e) {
    bar.End();
    return Fail(Quoted(songPath) + " cannot be played: error " + e.what() + ".");
  }
  if (StopSignalled()) {
    bar.End();
    return Stopped(outPath);
  }
  if (!renderer.Ok()) {
    bar.End();
    return CannotWrite(outPath, encoder.Error());
  }
  const double seconds = static_cast<double>(renderer.Frames()) / renderer.SampleRate();
  // As many pictures as cover the sound: the video lasts as long, to a frame.
  const int64_t frames = (renderer.Frames() * options.fps + format.sampleRate - 1) / format.sampleRate;

  // The window's display needs an application; offscreen, no display is needed.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "vyrplay";
  static char* argv[] = {name, nullptr};
  // Qt's notes on the offscreen platform (no runtime folder, no fonts
  // database) are not the user's business either; its errors stay.
  qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtCriticalMsg || type == QtFatalMsg) std::fprintf(stderr, "vyrplay: %s\n", qPrintable(text));
  });
  std::optional<QApplication> app;
  if (!QCoreApplication::instance()) app.emplace(argc, argv);
  std::string error;
  bool drawn = false;
  try {
    drawn = EncodePictures(songPath, options, frames, encoder, bar, songUs, &error);
  } catch (const VyrError& e) {
    error = Quoted(songPath) + " cannot be played: error " + e.what() + ".";
  }
  bar.End();
  if (StopSignalled()) return Stopped(outPath);
  if (!drawn) return encoder.Ok() ? Fail(error) : CannotWrite(outPath, encoder.Error());
  if (!encoder.Finish()) return CannotWrite(outPath, encoder.Error());
  if (!out.Commit()) return CannotWrite(outPath, out.Error());
  const double taken = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%s: %s of video (%dx%d, %d fps, %s), rendered in %.2f s (%.1f times real time)\n", outPath.c_str(),
              Duration(seconds).c_str(), options.width, options.height, options.fps,
              *container == "webm" ? "VP9 and Opus" : "H.264 and AAC", taken, taken > 0 ? seconds / taken : 0.0);
  return kExitOk;
}
