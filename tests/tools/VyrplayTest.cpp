// vyrplay as a user meets it: the built program run on files of our own, its
// renders read back with libsndfile, its playing on a private JACK server.
#include <gtest/gtest.h>

#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/JackServerTest.h"
#include "support/PrivateDir.h"
#include "support/SmfBytes.h"
#include "support/TempFile.h"
#include "tests/tools/RunProgram.h"

namespace {

ProgramRun Vyrplay(std::vector<std::string> args) {
  args.insert(args.begin(), VYRPLAY_PATH);
  return RunProgram(args);
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A folder of the test's own for the files it writes.
class OutputFolder {
 public:
  OutputFolder() : mPath(NewPrivateSubdir()) {}
  ~OutputFolder() { std::filesystem::remove_all(mPath); }
  std::string File(const std::string& name) const { return mPath + "/" + name; }

 private:
  std::string mPath;
};

// A short song: a C major chord for a second, then one bar's end.
smf::Bytes Chord() {
  return smf::File(1, 480)
      .Add(smf::Track().Tempo(0, 500000).End())
      .Add(smf::Track()
               .Text(0, 3, "Chord")
               .NoteOn(0, 0, 60, 100)
               .NoteOn(0, 0, 64, 100)
               .NoteOn(0, 0, 67, 100)
               .NoteOff(960, 0, 60)
               .NoteOff(0, 0, 64)
               .NoteOff(0, 0, 67)
               .End(960))
      .ToBytes();
}

smf::Bytes ZeroDivision() {
  return smf::File(0, 0).Add(smf::Track().NoteOn(0, 0, 60, 100).NoteOff(96, 0, 60).End()).ToBytes();
}

struct SoundFileInfo {
  int format = 0;
  int channels = 0;
  int rate = 0;
  int64_t frames = 0;
};

SoundFileInfo ReadInfo(const std::string& path) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file) return {};
  sf_close(file);
  return {info.format & SF_FORMAT_TYPEMASK, info.channels, info.samplerate, info.frames};
}

class VyrplayRender : public ::testing::Test {
 protected:
  void SetUp() override {
    if (access("/usr/share/sounds/sf2/TimGM6mb.sf2", R_OK) != 0 &&
        access("/usr/share/sounds/sf2/default-GM.sf2", R_OK) != 0 &&
        access("/usr/share/sounds/sf2/FluidR3_GM.sf2", R_OK) != 0)
      GTEST_SKIP() << "no General MIDI SoundFont installed";
  }
  OutputFolder folder;
};

}  // namespace

TEST(VyrplayUsage, BadUsageIsStatus2WithTheUsage) {
  const TempFile song(Chord());
  // Refused before anything is written; still a name no other test uses.
  const std::string wav = PrivateDir() + "/never-written.wav";
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"--bogus", song.Path()},
      {"--render"},
      {"--render", wav},
      {"--render", wav, song.Path(), song.Path()},
      {"--output", song.Path()},
      {"--lyrics"},
      {"--lyrics", song.Path(), song.Path()},
      {"--lyrics", "--render", wav, song.Path()},
      {"--normalize", song.Path()},
      {"--volume"},
      {"--volume", "50", "--lyrics", song.Path()},
  };
  for (const auto& args : cases) {
    const ProgramRun run = Vyrplay(args);
    SCOPED_TRACE(args.empty() ? "(no arguments)" : args[0]);
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_TRUE(Has(run.err, "usage: vyrplay FILE...")) << run.err;
  }
  for (const std::string bad : {"101", "-1", "loud", "50%"}) {
    const ProgramRun volume = Vyrplay({"--volume", bad, "--render", wav, song.Path()});
    EXPECT_EQ(volume.exitStatus, 2) << bad;
    EXPECT_EQ(volume.err, "vyrplay: --volume takes a percentage from 0 to 100\n") << bad;
  }
  const ProgramRun mp3 = Vyrplay({"--render", "/tmp/out.mp3", song.Path()});
  EXPECT_EQ(mp3.exitStatus, 2);
  EXPECT_EQ(mp3.err, "vyrplay: /tmp/out.mp3: the sound file's name must end in .wav, .flac or .ogg\n");
  const ProgramRun help = Vyrplay({"--help"});
  EXPECT_EQ(help.exitStatus, 0);
  EXPECT_TRUE(Has(help.out, "Space pause/continue, Left/Right seek 5 s, q quit")) << help.out;
}

TEST(VyrplayLyrics, TheDemoLinesWithTheirTimesAtOnceAndABadFileWithStatus1) {
  const ProgramRun run = Vyrplay({"--lyrics", VYR_EXAMPLES_DIR "/demo.kar"});
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_TRUE(Has(run.out, "vyrplayer demo\n[0:02.40] Twinkle, twinkle, little star,\n[0:07.20] How I wonder")) << run.out;
  const TempFile text(std::string("hello, this is no MIDI file"));
  const ProgramRun bad = Vyrplay({"--lyrics", text.Path()});
  EXPECT_EQ(bad.exitStatus, 1);
  EXPECT_EQ(bad.err, "vyrplay: \"" + text.Path() + "\" is not a MIDI file.\n");
}

TEST_F(VyrplayRender, SongsThatCannotBeRenderedAreToldWithStatus1) {
  const TempFile text(std::string("hello, this is no MIDI file"));
  const TempFile zero(ZeroDivision());
  const TempFile song(Chord());
  struct Case {
    std::string out, file, error;
  };
  const std::string wav = folder.File("out.wav");
  for (const Case& c : std::vector<Case>{
           {wav, text.Path(), "vyrplay: \"" + text.Path() + "\" is not a MIDI file.\n"},
           {wav, "/nonexistent/song.mid", "vyrplay: \"/nonexistent/song.mid\" cannot be opened: No such file or directory.\n"},
           {wav, "/tmp", "vyrplay: \"/tmp\" cannot be opened: Is a directory.\n"},
           {wav, zero.Path(),
            "vyrplay: \"" + zero.Path() + "\" cannot be played: its time division is zero, so no note can be timed.\n"},
           {"/nonexistent/out.wav", song.Path(), "vyrplay: \"/nonexistent/out.wav\" cannot be written: "},
       }) {
    SCOPED_TRACE(c.file + " -> " + c.out);
    const ProgramRun run = Vyrplay({"--render", c.out, c.file});
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.err.substr(0, c.error.size()), c.error) << run.err;
    EXPECT_EQ(run.out, "");
  }
  EXPECT_NE(access(wav.c_str(), F_OK), 0) << "a file was written for a song that cannot be played";
}

TEST_F(VyrplayRender, TheDemoRendersToTheSameFileTwiceInEachFormat) {
  const std::string demo = VYR_EXAMPLES_DIR "/demo.kar";
  const std::string a = folder.File("a.wav"), b = folder.File("b.WAV");
  for (const std::string& out : {a, b}) {
    const ProgramRun run = Vyrplay({"--render", out, demo});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    // One summary line: duration, peak, time taken.
    EXPECT_TRUE(Has(run.out, out + ": 0:3")) << run.out;
    EXPECT_TRUE(Has(run.out, " dBFS, rendered in ")) << run.out;
  }
  const std::string bytes = ReadAll(a);
  EXPECT_GT(bytes.size(), 1000000u);
  EXPECT_EQ(bytes, ReadAll(b)) << "two renders of one song differ";

  const SoundFileInfo wav = ReadInfo(a);
  EXPECT_EQ(wav.format, SF_FORMAT_WAV);
  EXPECT_EQ(wav.channels, 2);
  EXPECT_EQ(wav.rate, 48000);
  for (const auto& [name, format] : {std::pair{"c.flac", SF_FORMAT_FLAC}, std::pair{"d.ogg", SF_FORMAT_OGG}}) {
    const std::string out = folder.File(name);
    const ProgramRun run = Vyrplay({"--render", out, demo});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    const SoundFileInfo info = ReadInfo(out);
    EXPECT_EQ(info.format, format) << name;
    EXPECT_EQ(info.channels, 2);
    // Lossy coding may pad the end; the length is the song's all the same.
    EXPECT_NEAR(static_cast<double>(info.frames), static_cast<double>(wav.frames), 4096) << name;
  }
}

// The largest sample magnitude of a sound file, read as floats (1 is full scale).
float FilePeak(const std::string& path) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file) return -1;
  std::vector<float> buffer(4096 * static_cast<size_t>(info.channels));
  float peak = 0;
  for (sf_count_t n; (n = sf_readf_float(file, buffer.data(), 4096)) > 0;)
    for (sf_count_t i = 0; i < n * info.channels; ++i) peak = std::max(peak, std::fabs(buffer[i]));
  sf_close(file);
  return peak;
}

TEST_F(VyrplayRender, NormalizeScalesTheWholeRenderToAPeakOfMinusOneDecibel) {
  // Quiet or loud, the chord comes out with its peak at -1 dBFS; nothing of
  // the float file it went through stays behind.
  const TempFile song(Chord());
  for (const std::string volume : {"10", "100"}) {
    const std::string out = folder.File("chord-" + volume + ".wav");
    const ProgramRun run = Vyrplay({"--volume", volume, "--render", out, "--normalize", song.Path()});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_TRUE(Has(run.out, "peak -1.0 dBFS (normalized)")) << run.out;
    EXPECT_NEAR(20 * std::log10(FilePeak(out)), -1.0, 0.01) << volume;
    EXPECT_FALSE(std::filesystem::exists(out + ".raw.wav"));
  }
}

class VyrplayPlay : public JackServerTest {};

TEST_F(VyrplayPlay, SongsPlayOneAfterAnotherAndABadOneIsToldOnTheWay) {
  const TempFile song(Chord());
  const TempFile text(std::string("hello, this is no MIDI file"));
  const ProgramRun run = Vyrplay({song.Path(), text.Path(), song.Path()});
  EXPECT_EQ(run.exitStatus, 1) << run.err;
  EXPECT_TRUE(Has(run.err, "vyrplay: \"" + text.Path() + "\" is not a MIDI file.\n")) << run.err;
  // No titles: each song is headed by its file's name, both played.
  const std::string name = song.Path().substr(song.Path().rfind('/') + 1);
  EXPECT_EQ(run.out, name + "\n" + name + "\n");
}
