// Render agreement benchmark, run by hand: renders songs as `vyrplay --render`
// does and prints per song our RMS level above another render and the
// correlation of the 10 ms loudness envelopes, against three: FluidSynth's
// own player (`fluidsynth -F`, same SoundFont, same settings) reading the
// file; one FluidSynth synthesizer given the engine's messages at their exact
// times (FluidSynthAtExactTimes.h: the sound alone, without that player's
// drift at tempo changes); and that same reference beside our render with its
// notes started on 64-frame blocks as one synthesizer starts them, which
// leaves out the difference that exact onsets make (notes of the same pitch
// a few milliseconds apart interfere otherwise). Without FluidSynth's
// program it says so and prints nothing else.
//
//   build/bench/render_compare [--soundfont SF2] [--songs N] [--fixtures] [--uses] [FILE...]
//
// --fixtures: instead of the corpus, small songs that use pressure, bank
// variations, fine halves, parameters and resets (MessageFixtures.h), each
// with its grid comparison beside the target (within 0.1 dB, correlation
// 0.999 or more).
//
// --uses: the corpus songs that use any of those messages (MessageUses.h),
// listed with their counts and the songs per kind, then compared as the
// fixtures are, the N shortest of them (default 20, 0 for all).
//
// Without files: the N (default 20) densest songs of the corpus, by note-ons
// per second over the song's length; songs under 10 s are left out (test
// snippets, not songs). The SoundFont is TimGM6mb unless named.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/MachineState.h"
#include "plugin_qt/SoundFontChoice.h"
#include "bench/render/FluidSynthAtExactTimes.h"
#include "bench/render/CorpusSongs.h"
#include "bench/render/MessageFixtures.h"
#include "bench/render/MessageUses.h"
#include "song/TempoMap.h"
#include "tests/support/RenderComparison.h"
#include "session/SongOpen.h"
#include "song/TrackCursor.h"

namespace fs = std::filesystem;

namespace {

constexpr double kFixtureLevelDb = 0.1, kFixtureCorrelation = 0.999;

// The fixtures written into dir, as songs.
std::vector<Song> WriteFixtures(const fs::path& dir);

// A corpus song by its place in the corpus, any other file as given.
std::string Shown(const std::string& path) {
  const std::string corpus = fs::weakly_canonical(VYR_CORPUS_DIR).string() + "/";
  const std::string full = fs::weakly_canonical(path).string();
  return full.rfind(corpus, 0) == 0 ? full.substr(corpus.size()) : path;
}

std::vector<Song> WriteFixtures(const fs::path& dir) {
  std::vector<Song> songs;
  fs::create_directories(dir);
  for (const auto& [name, bytes] : MessageFixtures()) {
    const fs::path path = dir / (name + ".mid");
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
      std::fwrite(bytes.data(), 1, bytes.size(), f);
      std::fclose(f);
    }
    Song song = MeasureSong(path.string());
    song.fixture = true;
    songs.push_back(song);
  }
  return songs;
}

// The corpus songs that use what a plain General MIDI song leaves out,
// listed with what they use and the songs per kind; the count shortest.
std::vector<Song> SongsUsingMessages(size_t count) {
  std::vector<Song> using_;
  std::array<int, kMessageKinds> songsPerKind{};
  std::printf("Corpus songs using");
  for (int k = 0; k < kMessageKinds; ++k) std::printf("%s %s", k ? "," : "", MessageKindName(MessageKind(k)));
  std::printf(" (messages of each):\n");
  for (const Song& song : SongsOfCorpus(VYR_CORPUS_DIR)) {
    OpenedSong opened = OpenSongToPlay(song.path.c_str());
    if (!opened.song) continue;
    const MessageUses uses = UsesOf(*opened.song);
    if (std::all_of(uses.begin(), uses.end(), [](int n) { return n == 0; })) continue;
    std::printf("  %6.1f s ", song.seconds);
    for (int k = 0; k < kMessageKinds; ++k) {
      std::printf(" %5d", uses[k]);
      songsPerKind[k] += uses[k] > 0;
    }
    std::printf("  %s\n", Shown(song.path).c_str());
    using_.push_back(song);
  }
  std::printf("%zu songs; per kind:", using_.size());
  for (int k = 0; k < kMessageKinds; ++k)
    std::printf("%s %s %d", k ? "," : "", MessageKindName(MessageKind(k)), songsPerKind[k]);
  std::printf("\n");
  std::sort(using_.begin(), using_.end(), [](const Song& a, const Song& b) { return a.seconds < b.seconds; });
  if (count && using_.size() > count) using_.resize(count);
  return using_;
}

}  // namespace

int main(int argc, char** argv) {
  PrintMachineState({"fluidsynth"});
  std::string soundFont = kTimGM6mb;
  size_t count = 20;
  std::vector<Song> songs;
  bool fixtures = false, uses = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--soundfont" && i + 1 < argc) {
      soundFont = argv[++i];
    } else if (arg == "--songs" && i + 1 < argc) {
      count = std::strtoul(argv[++i], nullptr, 10);
    } else if (arg == "--fixtures") {
      fixtures = true;
    } else if (arg == "--uses") {
      uses = true;
    } else {
      songs.push_back(MeasureSong(arg));
    }
  }
  if (!HaveFluidSynthProgram()) {
    std::printf("FluidSynth's program (Debian package fluidsynth) is not installed: nothing to compare with\n");
    return 0;
  }
  if (access(soundFont.c_str(), R_OK) != 0) {
    std::fprintf(stderr, "render_compare: %s cannot be read\n", soundFont.c_str());
    return 1;
  }
  setenv(kVyrqtSoundFontVariable, soundFont.c_str(), 1);
  const fs::path fixtureDir = "/tmp/render_compare_fixtures_" + std::to_string(getpid());
  if (fixtures) {
    const std::vector<Song> made = WriteFixtures(fixtureDir);
    songs.insert(songs.end(), made.begin(), made.end());
  }
  if (uses) {
    const std::vector<Song> found = SongsUsingMessages(count);
    songs.insert(songs.end(), found.begin(), found.end());
  }
  if (songs.empty()) {
    songs = SongsOfCorpus(VYR_CORPUS_DIR);
    if (songs.size() > count) songs.resize(count);
  }

  const std::string theirsPath = "/tmp/render_compare_" + std::to_string(getpid()) + ".wav";
  std::printf("SoundFont %s; 48000 Hz, gain %.3f, reverb and chorus on, 256 voices\n", soundFont.c_str(),
              FluidNoteAllocator::kFullGain);
  std::printf("Our RMS level above the other render (dB) and the correlation of the 10 ms envelopes, against:\n"
              "  file:  fluidsynth -F playing the file (its player drifts at each tempo change)\n"
              "  exact: one FluidSynth synthesizer given the engine's messages at their exact times\n"
              "  grid:  the same reference against ours with its notes started on its 64-frame blocks\n");
  std::printf("%7s %6s %7s %6s %7s %6s %7s %6s  %s\n", "notes/s", "s", "file dB", "corr", "exact", "corr",
              "grid", "corr", "song");
  int agreeingFile = 0, agreeingExact = 0, agreeingGrid = 0, compared = 0, targeted = 0, met = 0;
  const auto agrees = [](const RenderAgreement& a) {
    return std::abs(a.levelDb) <= 0.5 && a.envelopeCorrelation >= 0.97;
  };
  for (const Song& song : songs) {
    OpenedSong opened = OpenSongToPlay(song.path.c_str());
    if (!opened.song) {
      std::printf("%7s %6s  %s (cannot be played)\n", "-", "-", song.path.c_str());
      continue;
    }
    const StereoSound ours = RenderWithOurSynth(opened.song.get());
    const StereoSound oursOnBlocks = RenderWithOurSynth(opened.song.get(), true);
    const StereoSound exact = RenderWithFluidSynthAtExactTimes(soundFont, opened.song.get());
    const StereoSound theirs = RenderWithFluidSynth(soundFont, song.path, theirsPath) ? ReadStereo(theirsPath)
                                                                                      : StereoSound{};
    unlink(theirsPath.c_str());
    if (ours.samples.empty() || oursOnBlocks.samples.empty() || exact.samples.empty() || theirs.samples.empty()) {
      std::printf("%7.1f %6.1f  %s (a render failed)\n", song.noteOnsPerSecond, song.seconds,
                  Shown(song.path).c_str());
      continue;
    }
    const RenderAgreement file = CompareRenders(ours, theirs), same = CompareRenders(ours, exact),
                          grid = CompareRenders(oursOnBlocks, exact);
    ++compared;
    agreeingFile += agrees(file);
    agreeingExact += agrees(same);
    agreeingGrid += agrees(grid);
    const std::string shown = song.fixture ? fs::path(song.path).stem().string() : Shown(song.path);
    std::printf("%7.1f %6.1f %+7.2f %6.3f %+7.2f %6.3f %+7.2f %6.3f  %s", song.noteOnsPerSecond, song.seconds,
                file.levelDb, file.envelopeCorrelation, same.levelDb, same.envelopeCorrelation, grid.levelDb,
                grid.envelopeCorrelation, shown.c_str());
    if (fixtures || uses) {
      const bool hit = std::abs(grid.levelDb) <= kFixtureLevelDb && grid.envelopeCorrelation >= kFixtureCorrelation;
      ++targeted;
      met += hit;
      std::printf("  (grid target: within %.1f dB, >= %.3f: %s)", kFixtureLevelDb, kFixtureCorrelation,
                  hit ? "met" : "MISSED");
    }
    std::printf("\n");
    std::fflush(stdout);
  }
  std::printf("Within 0.5 dB with an envelope correlation of 0.97 or more, of %d: file %d, exact %d, grid %d\n",
              compared, agreeingFile, agreeingExact, agreeingGrid);
  if (targeted) std::printf("Grid target met on %d of %d\n", met, targeted);
  if (fixtures) fs::remove_all(fixtureDir);
  return 0;
}
