#include "tools/vyrplay/RenderCommand.h"

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>

#include "platform/VyrError.h"
#include "song/TempoMap.h"
#include "tools/vyrplay/SongOpen.h"
#include "tools/vyrplay/SoundFileSink.h"

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kBarWidth = 30;

int Fail(const std::string& text) {
  std::fprintf(stderr, "vyrplay: %s\n", text.c_str());
  return kExitFailed;
}

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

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
  OpenedSong opened = OpenSongToPlay(songPath);
  if (!opened.song) return Fail(opened.error);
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
  const double rate = VyrOfflineSynth_SampleRate(synth.get());
  SoundFileSink file(outPath, SoundFileSink::FormatFor(outPath), static_cast<int>(rate));
  if (!file.Ok()) return Fail(Quoted(outPath) + " cannot be written: " + file.Error() + ".");

  ProgressBar bar(TempoMap(*opened.song).EndNs() / 1000);
  SongRenderer renderer(synth.get(), file, [&bar](int64_t us) { bar.Show(us); });
  const auto start = std::chrono::steady_clock::now();
  int64_t endUs = 0;
  try {
    endUs = PlayOnVirtualClock(opened.song.get(), renderer);
  } catch (const VyrError& e) {
    bar.End();
    return Fail(Quoted(songPath) + " cannot be played: error " + e.what() + ".");
  }
  renderer.Finish(endUs);
  const bool closed = file.Close();
  bar.End();
  if (!renderer.Ok() || !closed) return Fail(Quoted(outPath) + " cannot be written: " + file.Error() + ".");

  const double taken = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double seconds = static_cast<double>(renderer.Frames()) / rate;
  char peak[32] = "silent";
  if (renderer.Peak() > 0) std::snprintf(peak, sizeof peak, "%.1f dBFS", 20 * std::log10(renderer.Peak()));
  std::printf("%s: %s of audio (%d Hz, stereo), peak %s, rendered in %.2f s (%.1f times real time)\n",
              outPath.c_str(), Duration(seconds).c_str(), static_cast<int>(rate), peak, taken,
              taken > 0 ? seconds / taken : 0.0);
  return kExitOk;
}
