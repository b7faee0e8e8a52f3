// vyrplay --score run as a user would: voices rendered here from a song's
// melody, written as sound files of the test's own, scored line by line.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <regex>
#include <string>
#include <vector>

#include "melody/MelodyFinder.h"
#include "songload/SongLoader.h"
#include "support/PrivateDir.h"
#include "support/SineVoice.h"
#include "support/SmfBytes.h"
#include "support/TempFile.h"
#include "tests/tools/RunProgram.h"

namespace {

// Makes artificial singing from the demo song's own melody, has vyrplay --score judge it and
// checks the scores printed. MelodyOf takes the notes, SineVoice turns them into samples,
// WriteVoice saves these as a WAV file, and SongScoreIn reads the song's score from the end of the
// output. Changing the pitch, rate, channels or delay of the voice shows what the scoring must
// allow for. What cannot be scored gives status 1, bad usage status 2.
const std::string kDemo = VYR_EXAMPLES_DIR "/demo.kar";

ProgramRun Vyrplay(std::vector<std::string> args) {
  args.insert(args.begin(), VYRPLAY_PATH);
  return RunProgram(args);
}

// path must name a song that loads and has a melody: value() throws when FindMelody finds none.
std::vector<MelodyNote> MelodyOf(const std::string& path) {
  SongLoadResult loaded;
  LoadSongFromFileInto(path.c_str(), &loaded);
  return ChannelNotes(*loaded.song, FindMelody(*loaded.song).value().channel);
}

// mono written as a sound file of channels (each the same) at rate.
std::string WriteVoice(const std::string& name, const std::vector<float>& mono, int rate, int channels) {
  const std::string path = PrivateDir() + "/" + name;
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  EXPECT_NE(file, nullptr) << sf_strerror(nullptr);
  std::vector<float> frames;
  // libsndfile wants interleaved frames: in stereo the samples a, b become a, a, b, b.
  for (float s : mono) frames.insert(frames.end(), static_cast<std::size_t>(channels), s);
  // The count is in frames, not floats, so it is mono.size() for any number of channels.
  sf_writef_float(file, frames.data(), static_cast<sf_count_t>(mono.size()));
  sf_close(file);
  return path;
}

std::string DemoVoice(const std::string& name, double semitones, int rate = 44100, int channels = 1) {
  // Static, so the demo is loaded and searched once, at the first call.
  static const std::vector<MelodyNote> melody = MelodyOf(kDemo);
  return WriteVoice(name, SineVoice(FollowMelody(melody, semitones), MelodySeconds(melody), rate), rate, channels);
}

// Gives -1 when the output does not end in a score line, which fails the checks for at least 90.
int SongScoreIn(const std::string& out) {
  std::smatch m;
  static const std::regex last("score (\\d+)/100\n$");
  return std::regex_search(out, m, last) ? std::stoi(m[1]) : -1;
}

}  // namespace

TEST(VyrplayScore, TheDemoSungFromItsMelodyScoresEachLineAndTheSong) {
  const ProgramRun run = Vyrplay({"--score", DemoVoice("demo.wav", 0), kDemo});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  std::printf("%s", run.out.c_str());
  EXPECT_GE(SongScoreIn(run.out), 90) << run.out;
  const std::regex lineRow("line (\\d+): (\\d+|-)  (.+)");
  int lines = 0;
  std::istringstream rows(run.out);
  for (std::string row; std::getline(rows, row) && row.rfind("score ", 0) != 0;) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(row, m, lineRow)) << row;
    // Counts along with the rows, so their numbers must start at 1 and leave no gap.
    EXPECT_EQ(std::stoi(m[1]), ++lines);
    if (m[2] != "-") {
      EXPECT_GE(std::stoi(m[2]), 80) << row;
    }
  }
  // Keeps the test from passing when the loop saw few rows or none.
  EXPECT_GT(lines, 3);
}

// The same voice at another rate, in stereo, and sung with the Key control moved.
TEST(VyrplayScore, AnyRateStereoAndTheKeyAreTakenIntoAccount) {
  const std::string stereo = DemoVoice("stereo.wav", 0, 22050, 2);
  EXPECT_GE(SongScoreIn(Vyrplay({"--score", stereo, kDemo}).out), 90);
  const std::string up2 = DemoVoice("up2.wav", 2, 48000);
  const ProgramRun keyed = Vyrplay({"--score", up2, "--key", "2", kDemo});
  ASSERT_EQ(keyed.exitStatus, 0) << keyed.err;
  EXPECT_GE(SongScoreIn(keyed.out), 90);
  // Without --key the same recording is two semitones off the melody, which shows that the key
  // made the difference above.
  EXPECT_LE(SongScoreIn(Vyrplay({"--score", up2, kDemo}).out), 10);
}

TEST(VyrplayScore, LatencyIsTakenBack) {
  static const std::vector<MelodyNote> melody = MelodyOf(kDemo);
  // 150'000'000 nanoseconds are the 150 ms given to --latency below. The 0.2 s added to the length
  // leave room for the delay, so the last note is not cut off.
  const std::string late = WriteVoice(
      "late.wav", SineVoice(FollowMelody(melody, 0, 150'000'000), MelodySeconds(melody) + 0.2), 44100, 1);
  const int onTime = SongScoreIn(Vyrplay({"--score", DemoVoice("ontime.wav", 0), kDemo}).out);
  EXPECT_NEAR(SongScoreIn(Vyrplay({"--score", late, "--latency", "150", kDemo}).out), onTime, 1);
}

TEST(VyrplayScore, SongsWithoutWordsOrMelodyAndUnreadableVoicesAreTold) {
  const std::string voice = DemoVoice("any.wav", 0);
  smf::Track notes;
  notes.NoteOn(96, 0, 60, 90).NoteOff(96, 0, 60).End();
  const TempFile noWords(smf::File(1, 96).Add(notes).ToBytes());
  // Words over drums alone: nothing to sing them to.
  smf::Track tempo, words, drums;
  tempo.Tempo(0, 500000).End();
  words.Text(0, 3, "Words").Text(0, 1, "@KMIDI KARAOKE FILE").Text(96, 1, "la ").Text(96, 1, "la").End();
  // Channel 9 is General MIDI's percussion channel. The two hits fall on ticks 96 and 192, where
  // the two syllables are.
  drums.NoteOn(96, 9, 36, 90).NoteOff(96, 9, 36).NoteOn(0, 9, 36, 90).NoteOff(96, 9, 36).End();
  const TempFile noMelody(smf::File(1, 96).Add(tempo).Add(drums).Add(words).ToBytes());
  const TempFile notSound(std::string_view("not a sound file"));
  // One second of sound, readable but below the lowest rate accepted.
  const std::string tooLowARate = WriteVoice("4k.wav", std::vector<float>(4000, 0.1f), 4000, 1);
  struct Case {
    std::vector<std::string> args;
    std::string said;
  } cases[] = {
      {{"--score", voice, noWords.Path()}, "has no words"},
      {{"--score", voice, noMelody.Path()}, "has no melody"},
      {{"--score", notSound.Path(), kDemo}, "cannot be read as sound"},
      {{"--score", PrivateDir(), kDemo}, "cannot be read as sound"},
      {{"--score", tooLowARate, kDemo}, "a sample rate of at least 8000 Hz is needed"},
  };
  for (const Case& c : cases) {
    const ProgramRun run = Vyrplay(c.args);
    EXPECT_EQ(run.exitStatus, 1) << c.said;
    EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
    EXPECT_EQ(run.out.find("score"), std::string::npos) << run.out;
  }
}

TEST(VyrplayScore, BadUsageExits2) {
  // A voice that can be scored, so a refusal comes from the arguments alone.
  const std::string voice = DemoVoice("usage.wav", 0);
  const std::vector<std::vector<std::string>> cases = {
      {"--score", voice},
      {"--score", voice, kDemo, kDemo},
      {"--score", voice, "--tempo", "90", kDemo},
      {"--score", voice, "--latency", "-3", kDemo},
      {"--score", voice, "--latency", "x", kDemo},
      {"--latency", "100", kDemo},
      {"--score", voice, "--lyrics", kDemo},
      {"--score"},
  };
  for (const std::vector<std::string>& args : cases) EXPECT_EQ(Vyrplay(args).exitStatus, 2) << args.size();
}
