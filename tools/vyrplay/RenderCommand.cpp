#include "tools/vyrplay/RenderCommand.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/VyrError.h"
#include "song/TempoMap.h"
#include "platform/ReplacingFile.h"
#include "session/SongOpen.h"
#include "tools/vyrplay/RenderProgress.h"
#include "tools/vyrplay/SoundFileSink.h"
#include "tools/vyrplay/StopSignals.h"

namespace {

constexpr int kExitOk = 0;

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

// Copies the float WAV at rawPath into out, every sample times gain; stops
// early (false) when a stop signal comes.
bool CopyScaled(const std::string& rawPath, SoundFileSink& out, float gain) {
  SF_INFO info{};
  SNDFILE* raw = sf_open(rawPath.c_str(), SFM_READ, &info);
  if (!raw) return false;
  std::vector<float> buffer(2 * 4096);
  bool ok = true;
  for (sf_count_t n; ok && !StopSignalled() && (n = sf_readf_float(raw, buffer.data(), 4096)) > 0;) {
    for (sf_count_t i = 0; i < 2 * n; ++i) buffer[i] *= gain;
    ok = out.Write(buffer.data(), n);
  }
  sf_close(raw);
  return ok;
}

}  // namespace

OfflineSynthPtr StartRenderSynth(std::string* whyNot) {
  OfflineSynthPtr synth(nullptr, VyrOfflineSynth_Destroy);
  if (!VyrOfflineSynth_SoundFont()) {
    *whyNot =
        "there is no SoundFont to render with: install a General MIDI SoundFont (Debian package "
        "timgm6mb-soundfont or fluid-soundfont-gm) as /usr/share/sounds/sf2/default-GM.sf2, FluidR3_GM.sf2 "
        "or TimGM6mb.sf2.";
    return synth;
  }
  synth.reset(VyrOfflineSynth_Create());
  if (!synth) *whyNot = std::string("the synthesizer cannot start: FluidSynth could not load ") + VyrOfflineSynth_SoundFont() + ".";
  return synth;
}

int RenderSongToFile(const std::string& outPath, const char* songPath, const RenderOptions& options) {
  InstallStopSignals();
  // Over a file-size limit a write fails like one on a full disk, and is told so.
  signal(SIGXFSZ, SIG_IGN);
  OpenedSong opened = OpenSongToPlay(songPath);
  if (!opened.song) return Fail(opened.error);
  // Made before the SoundFont is loaded (seconds), so that a folder that
  // cannot be written is told at once; OUT itself is replaced only at the end.
  ReplacingFile out(outPath);
  if (!out.Ok()) return CannotWrite(outPath, out.Error());
  std::string whyNot;
  const OfflineSynthPtr synth = StartRenderSynth(&whyNot);
  if (!synth) return Fail(whyNot);
  if (StopSignalled()) return Stopped(outPath);
  const double rate = VyrOfflineSynth_SampleRate(synth.get());
  SoundFileSink file(out.Fd(), SoundFileSink::FormatFor(outPath), static_cast<int>(rate));
  if (!file.Ok()) return CannotWrite(outPath, file.Error());
  // Normalized, the render goes first to a float file beside the target, at
  // full precision and unlimited, and is scaled from there once its peak is
  // known. Never put in place: it goes on every path.
  std::unique_ptr<ReplacingFile> rawFile;
  std::unique_ptr<SoundFileSink> raw;
  if (options.normalize) {
    rawFile = std::make_unique<ReplacingFile>(outPath + ".raw.wav");
    if (!rawFile->Ok()) return CannotWrite(outPath, rawFile->Error());
    raw = std::make_unique<SoundFileSink>(rawFile->Fd(), SF_FORMAT_WAV | SF_FORMAT_FLOAT, static_cast<int>(rate));
    if (!raw->Ok()) return CannotWrite(outPath, raw->Error());
  }

  const int64_t songUs = TempoMap(*opened.song).EndNs() / 1000;
  ProgressBar bar(std::min(songUs, SongRenderer::kMaxAudioUs));
  SongRenderer renderer(
      synth.get(), raw ? *raw : file,
      [&bar, &renderer](int64_t us) {
        bar.Show(us);
        if (StopSignalled()) renderer.Abandon();
      },
      !options.normalize);
  const auto start = std::chrono::steady_clock::now();
  int64_t endUs = 0;
  try {
    PlaybackControls controls;
    controls.volumePercent = options.volumePercent;
    endUs = PlayOnVirtualClock(opened.song.get(), renderer, controls);
  } catch (const VyrError& e) {
    bar.End();
    return Fail(Quoted(songPath) + " cannot be played: error " + e.what() + ".");
  }
  renderer.Finish(endUs);
  float peak = renderer.Peak();
  bool scaled = true;
  if (raw && renderer.Ok() && !StopSignalled()) {
    if (!raw->Close()) {
      bar.End();
      return CannotWrite(outPath, raw->Error());
    }
    const float gain = peak > 0 ? kOutputCeiling / peak : 1.0f;
    scaled = CopyScaled(rawFile->TempPath(), file, gain);
    peak *= gain;
  }
  bar.End();
  if (StopSignalled()) return Stopped(outPath);
  if (!renderer.Ok()) return CannotWrite(outPath, raw ? raw->Error() : file.Error());
  if (!scaled || !file.Close()) return CannotWrite(outPath, file.Error());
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
  char peakText[64] = "silent";
  if (peak > 0) std::snprintf(peakText, sizeof peakText, "%.1f dBFS", 20 * std::log10(peak));
  if (renderer.LeastGain() < 1.0f) {
    const size_t used = std::strlen(peakText);
    std::snprintf(peakText + used, sizeof peakText - used, " (limited by up to %.1f dB)",
                  -20 * std::log10(renderer.LeastGain()));
  }
  if (options.normalize) std::strncat(peakText, " (normalized)", sizeof peakText - std::strlen(peakText) - 1);
  std::printf("%s: %s of audio (%d Hz, stereo), peak %s, rendered in %.2f s (%.1f times real time)\n",
              outPath.c_str(), Duration(seconds).c_str(), static_cast<int>(rate), peakText, taken,
              taken > 0 ? seconds / taken : 0.0);
  return kExitOk;
}
