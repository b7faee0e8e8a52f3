// Loudness matching over the corpus, run by hand: renders songs from solo
// piano to dense band as `vyrplay --render` does (without the limiter, then
// through it as the render puts it), at the file's own level and brought to
// the target, and prints per song and over all: the integrated loudness, the
// share of the song on which the limiter takes off more than 1 dB, and the
// correlation of the 10 ms envelopes with the same render without the
// limiter; beside the full render's loudness, the analysis a player makes
// (AnalyseSongLoudness: the channel messages alone), its difference and how
// many songs it measures within 0.5 LU; then the cost of the measurement per
// minute of music.
//
//   build/bench/render_loudness [--soundfont SF2] [--songs N] [FILE...]
//
// Without files: N (30) songs of the corpus spread evenly over its range of
// density (note-ons per second), sparsest to densest, of 10 s to 10 min.
// TimGM6mb unless named.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/MachineState.h"
#include "bench/render/CorpusSongs.h"
#include "loudness/LoudnessMeter.h"
#include "loudness/LoudnessTarget.h"
#include "plugin_qt/Limiter.h"
#include "plugin_qt/SoundFontChoice.h"
#include "session/SongOpen.h"
#include "tests/support/RenderComparison.h"
#include "tools/vyrplay/SongLoudness.h"
#include "tools/vyrplay/SongRenderer.h"

namespace {

constexpr double kSpreadGoalLu = 2, kLimitedShareGoal = 0.02, kCorrelationGoal = 0.98, kAnalysisGoalLu = 0.5;
// Songs are rendered in memory: longer ones (damaged files that end hours
// later among them) are left out of the corpus's choice.
constexpr double kMaxSongSeconds = 600;

double Lufs(const StereoSound& s) {
  LoudnessMeter meter(s.rate);
  meter.Add(s.samples.data(), static_cast<int64_t>(s.Frames()));
  return meter.IntegratedLufs();
}

struct Limited {
  StereoSound sound;
  double share = 0;  // of the frames, reduced by more than 1 dB
};

// s times gain, then through the render's limiter with its delay taken back.
Limited Limit(const StereoSound& s, float gain) {
  Limiter limiter(kOutputCeiling, SongRenderer::kLookAheadFrames, kLimiterReleaseSeconds * s.rate);
  const size_t frames = s.Frames(), lead = static_cast<size_t>(limiter.LookAhead());
  std::vector<float> left(frames + lead, 0.0f), right(frames + lead, 0.0f);
  for (size_t i = 0; i < frames; ++i) left[i] = s.samples[2 * i] * gain, right[i] = s.samples[2 * i + 1] * gain;
  limiter.Process(left.data(), right.data(), static_cast<int>(left.size()));
  Limited out;
  out.sound.rate = s.rate;
  out.sound.samples.resize(2 * frames);
  for (size_t i = 0; i < frames; ++i) out.sound.samples[2 * i] = left[i + lead], out.sound.samples[2 * i + 1] = right[i + lead];
  out.share = frames ? double(limiter.FramesReducedOver1Db()) / double(frames) : 0;
  return out;
}

StereoSound Scaled(const StereoSound& s, float gain) {
  StereoSound out = s;
  for (float& x : out.samples) x *= gain;
  return out;
}

double CpuSeconds() { return double(std::clock()) / CLOCKS_PER_SEC; }

struct Figures {
  double lufs, share, correlation;
};

}  // namespace

int main(int argc, char** argv) {
  PrintMachineState({"fluidsynth"});
  std::string soundFont = kTimGM6mb;
  size_t count = 30;
  std::vector<Song> songs;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--soundfont" && i + 1 < argc) {
      soundFont = argv[++i];
    } else if (arg == "--songs" && i + 1 < argc) {
      count = std::max<size_t>(2, std::strtoul(argv[++i], nullptr, 10));
    } else {
      songs.push_back(MeasureSong(arg));
    }
  }
  if (access(soundFont.c_str(), R_OK) != 0) {
    std::fprintf(stderr, "render_loudness: %s cannot be read\n", soundFont.c_str());
    return 1;
  }
  setenv(kVyrqtSoundFontVariable, soundFont.c_str(), 1);
  if (songs.empty()) {
    std::vector<Song> all = SongsOfCorpus(VYR_CORPUS_DIR);
    std::erase_if(all, [](const Song& s) { return s.seconds > kMaxSongSeconds; });
    for (size_t k = 0; k < count && !all.empty(); ++k)
      songs.push_back(all[all.size() - 1 - k * (all.size() - 1) / (count - 1)]);
    songs.erase(std::unique(songs.begin(), songs.end(), [](const Song& a, const Song& b) { return a.path == b.path; }),
                songs.end());
  }
  std::printf("SoundFont %s; target %.0f LUFS; per song at the file's own level, then matched:\n"
              "integrated loudness, share of the song limited by more than 1 dB, 10 ms envelope\n"
              "correlation with the same render without the limiter; the full render's loudness without\n"
              "the limiter, the analysis's and their difference\n",
              soundFont.c_str(), kDefaultLoudnessLufs);
  std::printf("%7s %6s | %7s %6s %6s | %6s %7s %6s %6s | %6s %8s %6s  %s\n", "notes/s", "s", "own", "lim%",
              "corr", "gain", "matched", "lim%", "corr", "full", "analysis", "diff", "song");
  std::vector<Figures> before, after;
  double musicSeconds = 0, renderCpu = 0, meterCpu = 0, analysisCpu = 0;
  int analysedWithin = 0;
  for (const Song& song : songs) {
    OpenedSong opened = OpenSongToPlay(song.path.c_str());
    if (!opened.song) continue;
    double t0 = CpuSeconds();
    const StereoSound raw = RenderWithOurSynth(opened.song.get());
    renderCpu += CpuSeconds() - t0;
    if (raw.samples.empty()) continue;
    t0 = CpuSeconds();
    const double own = Lufs(raw);
    meterCpu += CpuSeconds() - t0;
    musicSeconds += double(raw.Frames()) / raw.rate;
    if (!std::isfinite(own)) continue;
    t0 = CpuSeconds();
    const double analysed = AnalyseSongLoudness(*opened.song).lufs;
    analysisCpu += CpuSeconds() - t0;
    analysedWithin += std::abs(analysed - own) <= kAnalysisGoalLu;
    const double gainDb = LoudnessGainDb(own, kDefaultLoudnessLufs);
    const float gain = DbToAmplitude(gainDb);
    const Limited b = Limit(raw, 1), a = Limit(raw, gain);
    const Figures fb{Lufs(b.sound), b.share, CompareRenders(b.sound, raw).envelopeCorrelation};
    const Figures fa{Lufs(a.sound), a.share, CompareRenders(a.sound, Scaled(raw, gain)).envelopeCorrelation};
    before.push_back(fb);
    after.push_back(fa);
    std::printf("%7.1f %6.1f | %7.1f %6.2f %6.3f | %+6.1f %7.1f %6.2f %6.3f | %6.1f %8.1f %+6.2f  %s\n",
                song.noteOnsPerSecond, song.seconds, fb.lufs, 100 * fb.share, fb.correlation, gainDb, fa.lufs,
                100 * fa.share, fa.correlation, own, analysed, analysed - own,
                std::filesystem::path(song.path).filename().c_str());
    std::fflush(stdout);
  }
  if (after.empty()) return 0;
  const auto summary = [](const char* name, const std::vector<Figures>& f) {
    double lo = INFINITY, hi = -INFINITY, share = 0, corr = 1;
    for (const Figures& x : f) lo = std::min(lo, x.lufs), hi = std::max(hi, x.lufs), share = std::max(share, x.share),
                                 corr = std::min(corr, x.correlation);
    std::printf("%-10s loudness %.1f to %.1f LUFS, spread %.1f LU (goal <= %.0f); most limited %.2f %% "
                "(goal <= %.0f %%); least envelope correlation %.3f (goal >= %.2f)\n",
                name, lo, hi, hi - lo, kSpreadGoalLu, 100 * share, 100 * kLimitedShareGoal, corr, kCorrelationGoal);
  };
  std::printf("%zu songs, %.1f min of music\n", after.size(), musicSeconds / 60);
  summary("own level", before);
  summary("matched", after);
  std::printf("the analysis within %.1f LU of the full render on %d of %zu songs (goal: all)\n", kAnalysisGoalLu,
              analysedWithin, after.size());
  std::printf("measurement per minute of music: the meter %.3f s CPU on the render vyrplay makes anyway; "
              "a render of its own to measure a song before it plays %.2f s CPU\n",
              60 * meterCpu / musicSeconds, 60 * (renderCpu + meterCpu) / musicSeconds);
  std::printf("the analysis (channel messages alone) per minute of music: %.2f s CPU\n",
              60 * analysisCpu / musicSeconds);
  return 0;
}
