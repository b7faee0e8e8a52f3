#include "tools/vyrplay/RenderCommand.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>

#include "platform/VyrError.h"
#include "song/TempoMap.h"
#include "tools/vyrplay/ReplacingFile.h"
#include "tools/vyrplay/SongOpen.h"
#include "tools/vyrplay/SoundFileSink.h"
#include "tools/vyrplay/StopSignals.h"

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitInterrupted = 130;  // 128 + SIGINT, as shells report it
constexpr int kBarWidth = 30;

int Fail(const std::string& text) {
  std::fprintf(stderr, "vyrplay: %s\n", text.c_str());
  return kExitFailed;
}

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

int CannotWrite(const std::string& outPath, const std::string& reason) {
  return Fail(Quoted(outPath) + " cannot be written: " + reason + ".");
}

int Stopped(const std::string& outPath) {
  std::fprintf(stderr, "vyrplay: stopped; %s is left as it was.\n", Quoted(outPath).c_str());
  return kExitInterrupted;
}

// A length in the largest unit that fits: "142 years", "24 hours", "12 s".
std::string Length(double seconds) {
  struct Unit {
    double seconds;
    const char* name;
  };
  char text[48];
  for (const Unit unit : {Unit{365.25 * 86400, "years"}, Unit{86400, "days"}, Unit{3600, "hours"},
                          Unit{60, "minutes"}}) {
    if (seconds >= 2 * unit.seconds) {
      std::snprintf(text, sizeof text, "%.0f %s", seconds / unit.seconds, unit.name);
      return text;
    }
  }
  std::snprintf(text, sizeof text, "%.0f s", seconds);
  return text;
}

// "Rendering [####------] 42%" on standard error, redrawn when the percentage
// moves; nothing when standard error is not a terminal.
class ProgressBar {
 public:
  explicit ProgressBar(int64_t lengthUs) : mLengthUs(lengthUs), mShown(isatty(STDERR_FILENO)) {}
  void Show(int64_t us) {
    if (!mShown) return;
    const int percent = mLengthUs > 0 ? static_cast<int>(std::min<int64_t>(us * 100 / mLengthUs, 100)) : 100;
    if (percent == mPercent) return;
    mPercent = percent;
    const int filled = percent * kBarWidth / 100;
    std::fprintf(stderr, "\rRendering [%s%s] %3d%%", std::string(filled, '#').c_str(),
                 std::string(kBarWidth - filled, '-').c_str(), percent);
    std::fflush(stderr);
  }
  void End() {
    if (mShown && mPercent >= 0) std::fputc('\n', stderr);
  }

 private:
  const int64_t mLengthUs;
  const bool mShown;
  int mPercent = -1;
};

std::string Duration(double seconds) {
  char text[32];
  const int minutes = static_cast<int>(seconds / 60);
  std::snprintf(text, sizeof text, "%d:%05.2f", minutes, seconds - 60.0 * minutes);
  return text;
}

}  // namespace

int RenderSongToFile(const std::string& outPath, const char* songPath) {
  InstallStopSignals();
  // Over a file-size limit a write fails like one on a full disk, and is told so.
  signal(SIGXFSZ, SIG_IGN);
  OpenedSong opened = OpenSongToPlay(songPath);
  if (!opened.song) return Fail(opened.error);
  // Made before the SoundFont is loaded (seconds), so that a folder that
  // cannot be written is told at once; OUT itself is replaced only at the end.
  ReplacingFile out(outPath);
  if (!out.Ok()) return CannotWrite(outPath, out.Error());
  if (!VyrOfflineSynth_SoundFont())
    return Fail(
        "there is no SoundFont to render with: install a General MIDI SoundFont (Debian package "
        "timgm6mb-soundfont or fluid-soundfont-gm) as /usr/share/sounds/sf2/default-GM.sf2, FluidR3_GM.sf2 "
        "or TimGM6mb.sf2.");
  const std::unique_ptr<VyrOfflineSynth, void (*)(VyrOfflineSynth*)> synth(VyrOfflineSynth_Create(),
                                                                           VyrOfflineSynth_Destroy);
  if (!synth)
    return Fail(std::string("the synthesizer cannot start: FluidSynth could not load ") +
                VyrOfflineSynth_SoundFont() + ".");
  if (StopSignalled()) return Stopped(outPath);
  const double rate = VyrOfflineSynth_SampleRate(synth.get());
  SoundFileSink file(out.Fd(), SoundFileSink::FormatFor(outPath), static_cast<int>(rate));
  if (!file.Ok()) return CannotWrite(outPath, file.Error());

  const int64_t songUs = TempoMap(*opened.song).EndNs() / 1000;
  ProgressBar bar(std::min(songUs, SongRenderer::kMaxAudioUs));
  SongRenderer renderer(synth.get(), file, [&bar, &renderer](int64_t us) {
    bar.Show(us);
    if (StopSignalled()) renderer.Abandon();
  });
  const auto start = std::chrono::steady_clock::now();
  int64_t endUs = 0;
  try {
    endUs = PlayOnVirtualClock(opened.song.get(), renderer);
  } catch (const VyrError& e) {
    bar.End();
    return Fail(Quoted(songPath) + " cannot be played: error " + e.what() + ".");
  }
  renderer.Finish(endUs);
  bar.End();
  if (StopSignalled()) return Stopped(outPath);
  if (!renderer.Ok() || !file.Close()) return CannotWrite(outPath, file.Error());
  if (!out.Commit()) return CannotWrite(outPath, out.Error());
  const double seconds = static_cast<double>(renderer.Frames()) / rate;
  const double songSeconds = static_cast<double>(endUs) / 1e6;
  if (renderer.Cut())
    std::fprintf(stderr, "vyrplay: %s lasts %s; the render stops at %s.\n", Quoted(songPath).c_str(),
                 Length(songSeconds).c_str(), Length(seconds).c_str());
  if (renderer.EndSilenceLeftOut())
    std::fprintf(stderr, "vyrplay: %s ends in %s of silence; the render stops after its last sound.\n",
                 Quoted(songPath).c_str(), Length(songSeconds - seconds).c_str());

  const double taken = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  char peak[32] = "silent";
  if (renderer.Peak() > 0) std::snprintf(peak, sizeof peak, "%.1f dBFS", 20 * std::log10(renderer.Peak()));
  std::printf("%s: %s of audio (%d Hz, stereo), peak %s, rendered in %.2f s (%.1f times real time)\n",
              outPath.c_str(), Duration(seconds).c_str(), static_cast<int>(rate), peak, taken,
              taken > 0 ? seconds / taken : 0.0);
  return kExitOk;
}
