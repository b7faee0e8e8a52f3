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

#include "output/SoundFonts.h"
#include "platform/VyrError.h"
#include "plugin_qt/SoundFontChoice.h"
#include "song/TempoMap.h"
#include "platform/ReplacingFile.h"
#include "tools/vyrplay/RenderSize.h"
#include "session/SongOpen.h"
#include "tools/vyrplay/RenderProgress.h"
#include "tools/vyrplay/SongLoudness.h"
#include "tools/vyrplay/SoundFileSink.h"
#include "tools/vyrplay/StopSignals.h"

namespace {

constexpr int kExitOk = 0;
// RF64 past 4 GiB (three hours of floats), as any long WAV.
constexpr const char* kFloatFileTail = ".raw.wav";
constexpr int kFloatFileFormat = SF_FORMAT_RF64 | SF_FORMAT_FLOAT;

// Copies the float WAV at rawPath into out, every sample times gain, through
// limiter when given (its delay taken back); stops early (false) when a stop
// signal comes. *peak: the largest magnitude written.
bool CopyScaled(const std::string& rawPath, SoundFileSink& out, float gain, Limiter* limiter, float* peak) {
  SF_INFO info{};
  SNDFILE* raw = sf_open(rawPath.c_str(), SFM_READ, &info);
  if (!raw) return false;
  constexpr sf_count_t kBlock = 4096;
  std::vector<float> buffer(2 * kBlock), left(kBlock), right(kBlock);
  int64_t toDrop = limiter ? limiter->LookAhead() : 0;
  *peak = 0;
  const auto put = [&](sf_count_t n) {
    if (limiter) {
      for (sf_count_t i = 0; i < n; ++i) left[i] = buffer[2 * i], right[i] = buffer[2 * i + 1];
      limiter->Process(left.data(), right.data(), static_cast<int>(n));
      for (sf_count_t i = 0; i < n; ++i) buffer[2 * i] = left[i], buffer[2 * i + 1] = right[i];
    }
    const sf_count_t dropped = std::min<sf_count_t>(toDrop, n);
    toDrop -= dropped;
    for (sf_count_t i = 2 * dropped; i < 2 * n; ++i) *peak = std::max(*peak, std::fabs(buffer[i]));
    return n == dropped || out.Write(buffer.data() + 2 * dropped, n - dropped);
  };
  bool ok = true;
  for (sf_count_t n; ok && !StopSignalled() && (n = sf_readf_float(raw, buffer.data(), kBlock)) > 0;) {
    for (sf_count_t i = 0; i < 2 * n; ++i) buffer[i] *= gain;
    ok = put(n);
  }
  sf_close(raw);
  if (ok && limiter && !StopSignalled()) {
    // The song's last frames, still in the limiter.
    const sf_count_t n = limiter->LookAhead();
    std::fill(buffer.begin(), buffer.begin() + 2 * n, 0.0f);
    ok = put(n);
  }
  return ok;
}

}  // namespace

OfflineSynthPtr StartRenderSynth(std::string* whyNot) {
  OfflineSynthPtr synth(nullptr, VyrOfflineSynth_Destroy);
  if (!VyrOfflineSynth_SoundFont()) {
    *whyNot =
        "there is no SoundFont to render with: install a General MIDI SoundFont (Debian package "
        "timgm6mb-soundfont or fluid-soundfont-gm) as " + DefaultSoundFontsText() + ".";
    return synth;
  }
  // Also named in the environment: checked before FluidSynth sees it, as --soundfont is.
  if (const std::string problem = SoundFontProblem(VyrOfflineSynth_SoundFont()); !problem.empty()) {
    *whyNot = std::string("the SoundFont ") + VyrOfflineSynth_SoundFont() + " cannot be used: " + problem + ".";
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
  // Temporaries that a killed render left beside the target go first.
  RemoveStaleTemporaries(outPath);
  RemoveStaleTemporaries(outPath + kFloatFileTail);
  ReplacingFile out(outPath);
  if (!out.Ok()) return CannotWrite(outPath, out.Error());
  std::string whyNot;
  const OfflineSynthPtr synth = StartRenderSynth(&whyNot);
  if (!synth) return Fail(whyNot);
  if (StopSignalled()) return Stopped(outPath);
  const double rate = VyrOfflineSynth_SampleRate(synth.get());
  const int format = SoundFileSink::FormatFor(outPath);
  const bool matching = options.matchLoudness && !options.normalize;
  // Normalized or matched, the render goes through a float file too: its room counts.
  if (const std::string refused = RenderRefusal(outPath, songPath, ExpectedRenderUs(*opened.song), rate, format,
                                                options.normalize || matching, options.fullLength);
      !refused.empty())
    return Fail(refused);
  SoundFileSink file(out.Fd(), format, static_cast<int>(rate));
  if (!file.Ok()) return CannotWrite(outPath, file.Error());
  // Normalized, the render goes first to a float file beside the target, at
  // full precision and unlimited, and is scaled from there once its peak is
  // known. Never put in place: it goes on every path.
  std::unique_ptr<ReplacingFile> rawFile;
  std::unique_ptr<SoundFileSink> raw;
  if (options.normalize || matching) {
    rawFile = std::make_unique<ReplacingFile>(outPath + kFloatFileTail);
    if (!rawFile->Ok()) return CannotWrite(outPath, rawFile->Error());
    raw = std::make_unique<SoundFileSink>(rawFile->Fd(), kFloatFileFormat, static_cast<int>(rate));
    if (!raw->Ok()) return CannotWrite(outPath, raw->Error());
  }

  const int64_t songUs = TempoMap(*opened.song).EndNs() / 1000;
  ProgressBar bar(std::min(songUs, SongRenderer::kMaxAudioUs));
  // Matching loudness, the render is measured on its way to the raw file.
  MeteringSink meter(rate, raw.get());
  SongRenderer renderer(
      synth.get(), matching ? static_cast<FrameSink&>(meter) : raw ? static_cast<FrameSink&>(*raw) : file,
      [&bar, &renderer](int64_t us) {
        bar.Show(us);
        if (StopSignalled()) renderer.Abandon();
      },
      !raw);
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
  // Measured at the volume asked for; the gain is the song's at full volume,
  // so that the volume stays on top of it.
  const double volumeDb = 20 * std::log10(std::max<int16_t>(options.volumePercent, 1) / 100.0);
  const double lufs = meter.Meter().IntegratedLufs() - volumeDb;
  const double loudnessGainDb = matching ? LoudnessGainDb(lufs, options.loudnessLufs) : 0;
  Limiter limiter(kOutputCeiling, SongRenderer::kLookAheadFrames, kLimiterReleaseSeconds * rate);
  if (raw && renderer.Ok() && !StopSignalled()) {
    if (!raw->Close()) {
      bar.End();
      return CannotWrite(outPath, raw->Error());
    }
    const float gain = matching ? DbToAmplitude(loudnessGainDb) : peak > 0 ? kOutputCeiling / peak : 1.0f;
    scaled = CopyScaled(rawFile->TempPath(), file, gain, matching ? &limiter : nullptr, &peak);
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
  const float leastGain = std::min(renderer.LeastGain(), limiter.LeastGain());
  if (leastGain < 1.0f) {
    const size_t used = std::strlen(peakText);
    std::snprintf(peakText + used, sizeof peakText - used, " (limited by up to %.1f dB)",
                  -20 * std::log10(leastGain));
  }
  char loudnessText[64] = "";
  if (matching && std::isfinite(lufs))
    std::snprintf(loudnessText, sizeof loudnessText, "; loudness %.1f LUFS, brought %+.1f dB", lufs, loudnessGainDb);
  if (options.normalize) std::strncat(peakText, " (normalized)", sizeof peakText - std::strlen(peakText) - 1);
  std::printf("%s: %s of audio (%d Hz, stereo), peak %s, rendered in %.2f s (%.1f times real time)%s\n",
              outPath.c_str(), Duration(seconds).c_str(), static_cast<int>(rate), peakText, taken,
              taken > 0 ? seconds / taken : 0.0, loudnessText);
  return kExitOk;
}
