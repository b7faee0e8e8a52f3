// Render agreement benchmark, run by hand: renders songs as `vyrplay --render`
// does and with FluidSynth's own player (`fluidsynth -F`, same SoundFont, same
// settings) and prints per song our RMS level above FluidSynth's and the
// correlation of the 10 ms loudness envelopes: against the file itself, and
// against a copy holding the messages our synthesizer receives at their exact
// times, at one tempo (FluidSynth's player drifts at each tempo change, so
// that copy compares the sound alone). Without FluidSynth's program it says
// so and prints nothing else.
//
// What keeps dense songs below a perfect envelope match, the level agreeing:
// notes of the same pitch on two channels interfere, and FluidSynth's player
// starts notes on its 64-frame blocks at whole milliseconds where ours start
// at their exact frame, so the two interfere differently. In the densest song,
// a clarinet and strings on the same key 2.7 ms apart, those two channels
// alone: 1.2 dB louder here, correlation 0.86; each channel alone: 0.98.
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
#include "session/SongOpen.h"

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

  const std::string base = "/tmp/render_compare_" + std::to_string(getpid());
  const std::string theirsPath = base + ".wav", exactPath = base + ".mid";
  // FluidSynth rendering a file of ours, read back; empty when it fails.
  const auto theirRender = [&](const std::string& midi) {
    const StereoSound sound = RenderWithFluidSynth(soundFont, midi, theirsPath) ? ReadStereo(theirsPath) : StereoSound{};
    unlink(theirsPath.c_str());
    return sound;
  };
  std::printf("SoundFont %s; 48000 Hz, gain %.3f, reverb and chorus on, 256 voices\n", soundFont.c_str(),
              FluidNoteAllocator::kFullGain);
  std::printf("Against the file itself, and against the same messages at their exact times (FluidSynth's\n"
              "player drifts at each tempo change): our RMS level above FluidSynth's, envelope correlation.\n");
  std::printf("%8s %8s %10s %9s %10s %9s  %s\n", "notes/s", "seconds", "file dB", "file corr", "exact dB",
              "exact cor", "song");
  int agreeing = 0, compared = 0;
  for (const Song& song : songs) {
    OpenedSong opened = OpenSongToPlay(song.path.c_str());
    if (!opened.song) {
      std::printf("%8s %8s %10s %9s %10s %9s  %s (cannot be played)\n", "-", "-", "-", "-", "-", "-", song.path.c_str());
      continue;
    }
    const StereoSound ours = RenderWithOurSynth(opened.song.get());
    const StereoSound theirs = theirRender(song.path);
    const smf::Bytes exact = SongAtExactTimes(opened.song.get());
    if (FILE* f = std::fopen(exactPath.c_str(), "wb")) {
      std::fwrite(exact.data(), 1, exact.size(), f);
      std::fclose(f);
    }
    const StereoSound theirsExact = theirRender(exactPath);
    unlink(exactPath.c_str());
    if (ours.samples.empty() || theirs.samples.empty() || theirsExact.samples.empty()) {
      std::printf("%8.1f %8.1f %10s %9s %10s %9s  %s (%s failed)\n", song.noteOnsPerSecond, song.seconds, "-", "-", "-",
                  "-", Shown(song.path).c_str(), ours.samples.empty() ? "our render" : "fluidsynth -F");
      continue;
    }
    const RenderAgreement file = CompareRenders(ours, theirs), same = CompareRenders(ours, theirsExact);
    ++compared;
    agreeing += std::abs(same.levelDb) <= 0.5 && same.envelopeCorrelation >= 0.97;
    std::printf("%8.1f %8.1f %+10.2f %9.4f %+10.2f %9.4f  %s\n", song.noteOnsPerSecond, song.seconds, file.levelDb,
                file.envelopeCorrelation, same.levelDb, same.envelopeCorrelation, Shown(song.path).c_str());
    std::fflush(stdout);
  }
  std::printf("%d of %d within 0.5 dB with an envelope correlation of 0.97 or more, at exact times\n", agreeing,
              compared);
  return 0;
}
