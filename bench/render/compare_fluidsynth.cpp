// Render agreement benchmark, run by hand: renders songs as `vyrplay --render`
// does and with FluidSynth's own player (`fluidsynth -F`, same SoundFont, same
// settings) and prints per song our RMS level above FluidSynth's and the
// correlation of the 10 ms loudness envelopes. Without FluidSynth's program
// it says so and prints nothing else.
//
//   build/bench/render_compare [--soundfont SF2] [--songs N] [FILE...]
//
// Without files: the N (default 20) densest songs of the corpus, by note-ons
// per second over the song's length; songs under 10 s are left out (test
// snippets, not songs). The SoundFont is TimGM6mb unless named.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "plugin_qt/SoundFontChoice.h"
#include "song/TempoMap.h"
#include "tests/support/RenderComparison.h"
#include "tools/vyrplay/SongOpen.h"

namespace fs = std::filesystem;

namespace {

constexpr double kMinSongSeconds = 10;

struct Song {
  std::string path;
  double seconds = 0;
  double noteOnsPerSecond = 0;
};

// Length and density of a song as the player opens it; seconds 0 when it cannot be played.
Song Measure(const std::string& path) {
  Song song{path};
  OpenedSong opened = OpenSongToPlay(path.c_str());
  if (!opened.song) return song;
  song.seconds = TempoMap(*opened.song).EndNs() / 1e9;
  int64_t noteOns = 0;
  for (int16_t t = 0; t < opened.song->GetNumTracks(); ++t) {
    const IndTrack* track = opened.song->GetTrack(t);
    for (int32_t i = 0; track && i < track->mNEvents; ++i) {
      const MEvent* e = track->GetEvent(i);
      noteOns += (e->mStatus & 0xF0) == 0x90 && e->mDataLen >= 2 && e->DataPtr()[1] != 0;
    }
  }
  if (song.seconds > 0) song.noteOnsPerSecond = noteOns / song.seconds;
  return song;
}

std::vector<Song> DensestOfCorpus(size_t count) {
  std::vector<Song> songs;
  std::error_code ec;
  for (const auto& entry : fs::recursive_directory_iterator(VYR_CORPUS_DIR, ec)) {
    if (!entry.is_regular_file()) continue;
    std::string ext = entry.path().extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    if (ext != ".mid" && ext != ".midi" && ext != ".kar") continue;
    Song song = Measure(entry.path().string());
    if (song.seconds >= kMinSongSeconds) songs.push_back(song);
  }
  std::sort(songs.begin(), songs.end(),
            [](const Song& a, const Song& b) { return a.noteOnsPerSecond > b.noteOnsPerSecond; });
  if (songs.size() > count) songs.resize(count);
  return songs;
}

// A corpus song by its place in the corpus, any other file as given.
std::string Shown(const std::string& path) {
  const std::string corpus = fs::weakly_canonical(VYR_CORPUS_DIR).string() + "/";
  const std::string full = fs::weakly_canonical(path).string();
  return full.rfind(corpus, 0) == 0 ? full.substr(corpus.size()) : path;
}

}  // namespace

int main(int argc, char** argv) {
  std::string soundFont = kTimGM6mb;
  size_t count = 20;
  std::vector<Song> songs;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--soundfont" && i + 1 < argc) {
      soundFont = argv[++i];
    } else if (arg == "--songs" && i + 1 < argc) {
      count = std::strtoul(argv[++i], nullptr, 10);
    } else {
      songs.push_back(Measure(arg));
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
  if (songs.empty()) songs = DensestOfCorpus(count);

  const std::string theirsPath = "/tmp/render_compare_" + std::to_string(getpid()) + ".wav";
  std::printf("SoundFont %s; 48000 Hz, gain 0.2, reverb and chorus on, 256 voices\n", soundFont.c_str());
  std::printf("%8s %8s %10s %9s  %s\n", "notes/s", "seconds", "level dB", "env corr", "song");
  int agreeing = 0, compared = 0;
  for (const Song& song : songs) {
    OpenedSong opened = OpenSongToPlay(song.path.c_str());
    if (!opened.song) {
      std::printf("%8s %8s %10s %9s  %s (cannot be played)\n", "-", "-", "-", "-", song.path.c_str());
      continue;
    }
    const StereoSound ours = RenderWithOurSynth(opened.song.get());
    const bool rendered = RenderWithFluidSynth(soundFont, song.path, theirsPath);
    const StereoSound theirs = rendered ? ReadStereo(theirsPath) : StereoSound{};
    unlink(theirsPath.c_str());
    if (ours.samples.empty() || theirs.samples.empty()) {
      std::printf("%8.1f %8.1f %10s %9s  %s (%s failed)\n", song.noteOnsPerSecond, song.seconds, "-", "-",
                  song.path.c_str(), ours.samples.empty() ? "our render" : "fluidsynth -F");
      continue;
    }
    const RenderAgreement a = CompareRenders(ours, theirs);
    ++compared;
    agreeing += std::abs(a.levelDb) <= 0.5 && a.envelopeCorrelation >= 0.97;
    std::printf("%8.1f %8.1f %+10.2f %9.4f  %s\n", song.noteOnsPerSecond, song.seconds, a.levelDb,
                a.envelopeCorrelation, Shown(song.path).c_str());
    std::fflush(stdout);
  }
  std::printf("%d of %d within 0.5 dB with an envelope correlation of 0.97 or more\n", agreeing, compared);
  return 0;
}
