// vyrplay as a user meets it: the built program run on files of our own, its
// renders read back with libsndfile, its playing on a private JACK server.
#include <gtest/gtest.h>

#include <signal.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/ChildProcess.h"
#include "support/JackAudioMeter.h"
#include "support/JackMidiRecorder.h"
#include "support/JackServerTest.h"
#include "support/PrivateDir.h"
#include "support/SmfBytes.h"
#include "support/TempFile.h"
#include "support/TestSoundFont.h"
#include "tests/tools/RunProgram.h"

namespace {

// Runs the built vyrplay program as a user would and checks exit status, messages and the files or
// sound it produces. Small songs come from builders such as Chord and TenMinutes. VyrplayRender
// tests write to a folder of their own, whose list of names shows leftover temporary files; those
// that stop a render wait for its temporary file to grow before signalling. VyrplayPlay tests run
// on a JACK server and listen there with an audio meter or a MIDI recorder. Bad usage gives status
// 2, a song or file that fails 1, a stopped render 130.
ProgramRun Vyrplay(std::vector<std::string> args) {
  args.insert(args.begin(), VYRPLAY_PATH);
  return RunProgram(args);
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A file that cannot be opened gives an empty string, so a log can be polled before it exists.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The stream is a temporary, closed at the end of the statement, so the bytes are in the file
// before a program is started on it. An existing file is replaced.
void WriteAll(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// A folder of the test's own for the files it writes.
class OutputFolder {
 public:
  OutputFolder() : mPath(NewPrivateSubdir()) {}
  // Takes subfolders and files with it, including what a failed test leaves behind.
  ~OutputFolder() { std::filesystem::remove_all(mPath); }
  std::string File(const std::string& name) const { return mPath + "/" + name; }
  const std::string& Path() const { return mPath; }
  /// The names of the files in it, hidden ones included, sorted.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(mPath))
      names.push_back(entry.path().filename().string());
    // directory_iterator gives names in no set order; sorting lets tests compare with a fixed
    // list. Byte order puts names with a leading dot first.
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::string mPath;
};

// A short song: a C major chord for a second, then one bar's end.
smf::Bytes Chord() {
  // At 480 ticks and 500000 microseconds a quarter, 960 ticks are two quarters, 1 s. The chord
  // sounds for the first second and the end of track comes 960 ticks later, so the file lasts 2 s.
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

// Ten minutes of a note every second: a render that is still running when
// the test has seen it begin.
smf::Bytes TenMinutes() {
  smf::Track notes;
  notes.NoteOn(0, 0, 60, 100).NoteOff(240, 0, 60);
  // Each pass adds 240 ticks of rest and 240 of sound, together half a second at this tempo. With
  // the first note that makes 1200 notes and about 600 s. The pitch walks through the twelve notes
  // from 60 to 71.
  for (int beat = 1; beat < 1200; ++beat) notes.NoteOn(240, 0, 60 + beat % 12, 100).NoteOff(240, 0, 60 + beat % 12);
  return smf::File(1, 480).Add(smf::Track().Tempo(0, 500000).End()).Add(notes.End()).ToBytes();
}

// The header's division is the number of ticks in a quarter note; with 0, the delta of 96 ticks
// has no length in time.
smf::Bytes ZeroDivision() {
  return smf::File(0, 0).Add(smf::Track().NoteOn(0, 0, 60, 100).NoteOff(96, 0, 60).End()).ToBytes();
}

// The zeros stand for a file that libsndfile could not open, so a check of the format or the
// channels then fails.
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
  // The mask keeps the container type and drops the bits for the sample encoding, so tests need
  // not know how the samples are stored.
  return {info.format & SF_FORMAT_TYPEMASK, info.channels, info.samplerate, info.frames};
}

// Names the test SoundFont in the environment, which programs started by a test inherit. A skip in
// SetUp keeps the test body from running. Each test gets a new fixture object and so a folder of
// its own.
class VyrplayRender : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!UseTestSoundFont()) GTEST_SKIP() << kTimGM6mb << " is not installed";
  }
  OutputFolder folder;
};

}  // namespace

TEST(VyrplayUsage, BadUsageIsStatus2WithTheUsage) {
  // A song that can be played, so each refusal comes from the arguments and not from the file.
  const TempFile song(Chord());
  // Refused before anything is written; still a name no other test uses.
  const std::string wav = PrivateDir() + "/never-written.wav";
  // The list covers missing values, one file too many, options that do not go together, and
  // options used outside their mode: --size and --fps belong to a video, --normalize to a sound
  // file.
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
      {song.Path(), "--soundfont"},
      {"--encoding"},
      {"--encoding", "NO-SUCH-ENCODING", "--lyrics", song.Path()},
      {"--size", "640x360", "--render", wav, song.Path()},
      {"--fps", "30", song.Path()},
      {"--normalize", "--render", PrivateDir() + "/never-written.mp4", song.Path()},
  };
  for (const auto& args : cases) {
    const ProgramRun run = Vyrplay(args);
    SCOPED_TRACE(args.empty() ? "(no arguments)" : args[0]);
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_TRUE(Has(run.err, "usage: vyrplay FILE...")) << run.err;
  }
  // One step outside the range on either side, a word, and a number with a sign after it: the
  // whole value must be a number from 0 to 100.
  for (const std::string bad : {"101", "-1", "loud", "50%"}) {
    const ProgramRun volume = Vyrplay({"--volume", bad, "--render", wav, song.Path()});
    EXPECT_EQ(volume.exitStatus, 2) << bad;
    EXPECT_EQ(volume.err, "vyrplay: --volume takes a percentage from 0 to 100\n") << bad;
  }
  const std::string mp4 = PrivateDir() + "/never-written.mp4";
  // The first element is spelled out as a vector because the element type of the braced list is
  // deduced from it. 25 is not a rate offered, 641 is odd, "big" holds no numbers and 32x32 is
  // under the least size.
  for (const std::vector<std::string>& bad : {std::vector<std::string>{"--fps", "25"}, {"--size", "641x360"},
                                             {"--size", "big"}, {"--size", "32x32"}}) {
    const ProgramRun video = Vyrplay({bad[0], bad[1], "--render", mp4, song.Path()});
    EXPECT_EQ(video.exitStatus, 2) << bad[1];
    EXPECT_EQ(video.err, bad[0] == "--fps" ? "vyrplay: --fps takes 30 or 60\n"
                                           : "vyrplay: --size takes WIDTHxHEIGHT, even numbers from 64x64 to 7680x4320\n")
        << bad[1];
  }
  // The name's ending chooses the format, so an unknown one counts as bad usage.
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
  // The title comes first, then each line with the time at which it starts, in minutes, seconds
  // and hundredths.
  EXPECT_TRUE(Has(run.out, "vyrplayer demo\n[0:02.40] Twinkle, twinkle, little star,\n[0:07.20] How I wonder")) << run.out;
  const TempFile text(std::string("hello, this is no MIDI file"));
  const ProgramRun bad = Vyrplay({"--lyrics", text.Path()});
  EXPECT_EQ(bad.exitStatus, 1);
  EXPECT_EQ(bad.err, "vyrplay: \"" + text.Path() + "\" is not a MIDI file.\n");
}

TEST(VyrplayLyrics, PathsOpenAsTheSystemOpensThemAndEveryRefusalIsWorded) {
  const OutputFolder folder;
  // 300 bytes, no name over the system's 255: opens.
  const std::string deep = folder.File(std::string(200, 'd'));
  ASSERT_EQ(mkdir(deep.c_str(), 0700), 0);
  // The 5 are the slash and ".kar". Both names stay under 255 bytes: the folder's has 200, the
  // file's fewer than 100.
  const std::string longPath = deep + "/" + std::string(300 - deep.size() - 5, 's') + ".kar";
  ASSERT_EQ(longPath.size(), 300u);
  std::filesystem::copy_file(VYR_EXAMPLES_DIR "/demo.kar", longPath);
  const ProgramRun opened = Vyrplay({"--lyrics", longPath});
  EXPECT_EQ(opened.exitStatus, 0) << opened.err;
  EXPECT_TRUE(Has(opened.out, "[0:02.40] Twinkle, twinkle, little star,")) << opened.out;

  const std::string fifo = folder.File("pipe.kar");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // The track holds a delta and two bytes below 0x80. Without a status byte before them, nothing
  // tells what kind of event they belong to.
  const TempFile noStatus(smf::Bytes{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96,
                                     'M', 'T', 'r', 'k', 0, 0, 0, 3, 0x00, 0x3C, 0x40});
  struct Case {
    std::string path, reason;
  };
  for (const Case& c : std::vector<Case>{
           {fifo, "it is a named pipe, not a file"},  // no writer: refused at once, never waited on
           {"/dev/zero", "it is a device, not a file"},
           {noStatus.Path(), "a track starts with running status, so its first event has no status byte"},
       }) {
    SCOPED_TRACE(c.path);
    // timeout only turns a hang into a failure (exit status 124).
    const ProgramRun run = RunProgram({"/usr/bin/timeout", "60", VYRPLAY_PATH, "--lyrics", c.path});
    // vyrplay gives 1 for a file it cannot open, where vyrinfo gives 2; here 2 is kept for bad
    // usage.
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.err, "vyrplay: \"" + c.path + "\" cannot be opened: " + c.reason + ".\n");
  }
}

TEST_F(VyrplayRender, SongsThatCannotBeRenderedAreToldWithStatus1) {
  const TempFile text(std::string("hello, this is no MIDI file"));
  const TempFile zero(ZeroDivision());
  const TempFile song(Chord());
  struct Case {
    std::string out, file, error;
  };
  // One target serves the whole list: no case may write it, so its absence is checked once at the
  // end.
  const std::string wav = folder.File("out.wav");
  for (const Case& c : std::vector<Case>{
           {wav, text.Path(), "vyrplay: \"" + text.Path() + "\" is not a MIDI file.\n"},
           {wav, "/nonexistent/song.mid", "vyrplay: \"/nonexistent/song.mid\" cannot be opened: No such file or directory.\n"},
           {wav, "/tmp", "vyrplay: \"/tmp\" cannot be opened: Is a directory.\n"},
           {wav, zero.Path(),
            "vyrplay: \"" + zero.Path() + "\" cannot be played: its time division is zero, so no note can be timed.\n"},
       }) {
    SCOPED_TRACE(c.file + " -> " + c.out);
    const ProgramRun run = Vyrplay({"--render", c.out, c.file});
    EXPECT_EQ(run.exitStatus, 1);
    // Just the beginning is compared; more may follow on standard error without failing the test.
    EXPECT_EQ(run.err.substr(0, c.error.size()), c.error) << run.err;
    EXPECT_EQ(run.out, "");
  }
  EXPECT_NE(access(wav.c_str(), F_OK), 0) << "a file was written for a song that cannot be played";
}

TEST_F(VyrplayRender, TheNamedSoundFontIsTheOneRenderedWithAndAWrongOneIsTold) {
  const std::string demo = VYR_EXAMPLES_DIR "/demo.kar";
  const std::string wav = folder.File("named.wav");
  // Starts with the letters RIFF, as an SF2 file does, so those four bytes alone must not be
  // enough to accept it.
  const TempFile notASoundFont(std::string("RIFF, but no SoundFont"));
  // Named in the environment (as the fixture names TimGM6mb): a wrong name is not replaced by another.
  setenv(kVyrqtSoundFontVariable, notASoundFont.Path().c_str(), 1);
  ProgramRun run = Vyrplay({"--render", wav, demo});
  EXPECT_EQ(run.exitStatus, 1);
  // Told before FluidSynth sees it: no line of its own (a GLib "CRITICAL") comes first.
  EXPECT_EQ(run.err, "vyrplay: the SoundFont " + notASoundFont.Path() +
                         " cannot be used: it is not a SoundFont (SF2 or SF3).\n");
  // --soundfont comes before the environment.
  run = Vyrplay({"--soundfont", kTimGM6mb, "--render", wav, demo});
  // The environment still names the wrong file, so success shows that the option was the one used.
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(ReadInfo(wav).channels, 2);
}

TEST_F(VyrplayRender, ASoundFontThatIsNotASoundFontFileIsToldAtOnceWhetherPlayedOrRendered) {
  // A named pipe with no writer would hold FluidSynth's loader for good.
  const std::string fifo = folder.File("pipe.sf2");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const TempFile text(std::string("RIFF, but no SoundFont"));
  const std::string demo = VYR_EXAMPLES_DIR "/demo.kar";
  const std::string wav = folder.File("out.wav");
  const std::pair<std::string, std::string> refused[] = {
      {"/nonexistent/GM.sf2", "No such file or directory"},
      {fifo, "it is a named pipe, not a file"},
      {"/dev/zero", "it is a device, not a file"},
      {folder.Path(), "it is a folder"},
      {text.Path(), "it is not a SoundFont (SF2 or SF3)"},
  };
  for (const auto& [path, why] : refused) {
    // With --soundfont the path stands before "the SoundFont" in the message; when the name comes
    // from the environment, as checked further down, it stands after.
    const std::string told = "vyrplay: " + path + ": the SoundFont cannot be used: " + why + ".\n";
    // Five arguments render and three play, which is how the trace below tells them apart. This
    // fixture starts no JACK server, so the SoundFont must be refused without one.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--soundfont", path, "--render", wav, demo},
                                                  std::vector<std::string>{"--soundfont", path, demo}}) {
      SCOPED_TRACE(path + (args.size() == 5 ? " rendered" : " played"));
      const ProgramRun run = Vyrplay(args);
      EXPECT_EQ(run.exitStatus, 1);
      EXPECT_EQ(run.err, told);
      EXPECT_EQ(run.out, "");
    }
    // Named in the environment, for a render.
    setenv(kVyrqtSoundFontVariable, path.c_str(), 1);
    const ProgramRun run = Vyrplay({"--render", wav, demo});
    // Puts the test SoundFont back right after the run, before anything else depends on the
    // variable.
    UseTestSoundFont();
    EXPECT_EQ(run.exitStatus, 1) << path;
    EXPECT_EQ(run.err, "vyrplay: the SoundFont " + path + " cannot be used: " + why + ".\n");
  }
  // The pipe is the test's own. Neither out.wav nor a temporary file may stand beside it.
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"pipe.sf2"}) << "a file was written";
}

TEST_F(VyrplayRender, TheDemoRendersToTheSameFileTwiceInEachFormat) {
  const std::string demo = VYR_EXAMPLES_DIR "/demo.kar";
  // The second name ends in capitals, which must choose WAV as well.
  const std::string a = folder.File("a.wav"), b = folder.File("b.WAV");
  for (const std::string& out : {a, b}) {
    const ProgramRun run = Vyrplay({"--render", out, demo});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    // One summary line: duration, peak, time taken.
    EXPECT_TRUE(Has(run.out, out + ": 0:3")) << run.out;
    EXPECT_TRUE(Has(run.out, " dBFS, rendered in ")) << run.out;
  }
  const std::string bytes = ReadAll(a);
  // Keeps the comparison from passing on two empty or cut-off files.
  EXPECT_GT(bytes.size(), 1000000u);
  EXPECT_EQ(bytes, ReadAll(b)) << "two renders of one song differ";

  // Below 4 GiB a WAV render is a RIFF WAVE, not RF64 (libsndfile writes its
  // format chunk in the extensible form there).
  EXPECT_EQ(bytes.substr(0, 4), "RIFF");
  EXPECT_EQ(bytes.substr(8, 4), "WAVE");
  const SoundFileInfo wav = ReadInfo(a);
  EXPECT_EQ(wav.format, SF_FORMAT_WAVEX);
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
  // -1 has no logarithm: the level in decibels becomes NaN, and EXPECT_NEAR fails on it.
  if (!file) return -1;
  // Room for 4096 frames of one float per channel. sf_readf_float counts frames, so the inner loop
  // below runs over n * channels samples, not n.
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
  // The volume changes how loud the synthesizer plays; the normalized peak must not depend on it.
  for (const std::string volume : {"10", "100"}) {
    const std::string out = folder.File("chord-" + volume + ".wav");
    const ProgramRun run = Vyrplay({"--volume", volume, "--render", out, "--normalize", song.Path()});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_TRUE(Has(run.out, "peak -1.0 dBFS (normalized)")) << run.out;
    // 20 * log10(peak) is the level in decibels against full scale: -1 dB is a peak of about
    // 0.891.
    EXPECT_NEAR(20 * std::log10(FilePeak(out)), -1.0, 0.01) << volume;
  }
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"chord-10.wav", "chord-100.wav"})) << "a float file was left";
}

TEST_F(VyrplayRender, ATargetThatCannotBeWrittenIsToldBeforeTheSoundFontIsLoaded) {
  const TempFile song(Chord());
  const std::string plain = folder.File("plain");
  WriteAll(plain, "a file, not a folder");
  // A folder whose name ends in .wav, so the name passes the check of endings and the writing is
  // what fails.
  const std::string subfolder = folder.File("folder.wav");
  std::filesystem::create_directory(subfolder);
  struct Case {
    std::string out, reason;
  };
  for (const Case& c : std::vector<Case>{
           {folder.File("missing/out.wav"), "No such file or directory"},
           {plain + "/out.wav", "Not a directory"},
           {subfolder, "Is a directory"},
       }) {
    SCOPED_TRACE(c.out);
    const ProgramRun run = Vyrplay({"--render", c.out, song.Path()});
    EXPECT_EQ(run.exitStatus, 1);
    // Nothing else said: no line of the synthesizer, which loads its SoundFont later.
    EXPECT_EQ(run.err, "vyrplay: \"" + c.out + "\" cannot be written: " + c.reason + ".\n");
    EXPECT_EQ(run.out, "");
    // Both entries were made by the test. The missing folder must not have been created either.
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"folder.wav", "plain"})) << "a temporary file was left";
  }
}

TEST_F(VyrplayRender, AStopSignalMidRenderLeavesTheEarlierFileAsItWas) {
  const TempFile song(TenMinutes());
  struct Case {
    int sig;
    bool normalize;  // stopped while the float file is written
  };
  for (const Case c : {Case{SIGINT, false}, Case{SIGTERM, false}, Case{SIGHUP, false}, Case{SIGINT, true}}) {
    const int sig = c.sig;
    SCOPED_TRACE(std::string(strsignal(sig)) + (c.normalize ? ", --normalize" : ""));
    // A fresh folder for each signal. The log goes to the fixture's folder instead, so it does not
    // count as a leftover here.
    OutputFolder here;
    const std::string out = here.File("song.wav");
    WriteAll(out, "an earlier render");
    const std::string log = folder.File("log-" + std::to_string(sig) + (c.normalize ? "-normalize" : ""));
    ChildProcess render;
    std::vector<std::string> args = {VYRPLAY_PATH, "--render", out, song.Path()};
    if (c.normalize) args.push_back("--normalize");
    ASSERT_TRUE(render.Start(args, {}, log));
    // Signalled once the render has written some audio to its temporary file.
    bool writing = false;
    // Looks every 20 ms for a file other than song.wav with more than 200000 bytes. If the render
    // ends first the loop ends too, and the ASSERT after it shows the log.
    while (!writing && render.Running()) {
      for (const std::string& name : here.Names()) {
        struct stat st {};
        if (name != "song.wav" && stat(here.File(name).c_str(), &st) == 0 && st.st_size > 200000) writing = true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(writing) << "the render ended before it was signalled: " << ReadAll(log);
    render.Signal(sig);
    // 130 for each of the three signals: the program catches them, tidies up and exits by itself
    // rather than being killed.
    EXPECT_EQ(render.Wait(60000), std::optional<int>(130)) << ReadAll(log);
    // The render goes to a temporary file beside the target, which it replaces at the end, so the
    // old content is still whole.
    EXPECT_EQ(ReadAll(out), "an earlier render");
    EXPECT_EQ(here.Names(), std::vector<std::string>{"song.wav"}) << "the temporary file was left";
    EXPECT_TRUE(Has(ReadAll(log), "vyrplay: stopped; \"" + out + "\" is left as it was.\n")) << ReadAll(log);
  }
}

TEST_F(VyrplayRender, AStoppedVideoRenderLeavesTheEarlierFileAsItWas) {
  const TempFile song(TenMinutes());
  OutputFolder here;
  const std::string out = here.File("song.mp4");
  WriteAll(out, "an earlier video");
  const std::string log = folder.File("log-video");
  ChildProcess render;
  ASSERT_TRUE(render.Start({VYRPLAY_PATH, "--render", out, "--size", "320x180", song.Path()}, {}, log));
  // Signalled once pictures are being written: the sound comes first, whole.
  bool writing = false;
  while (!writing && render.Running()) {
    for (const std::string& name : here.Names()) {
      struct stat st {};
      if (name != "song.mp4" && stat(here.File(name).c_str(), &st) == 0 && st.st_size > 300000) writing = true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(writing) << "the render ended before it was signalled: " << ReadAll(log);
  render.Signal(SIGTERM);
  EXPECT_EQ(render.Wait(60000), std::optional<int>(130)) << ReadAll(log);
  EXPECT_EQ(ReadAll(out), "an earlier video");
  EXPECT_EQ(here.Names(), std::vector<std::string>{"song.mp4"}) << "the temporary file was left";
  // The whole log is compared, whereas the sound test looks for the line anywhere in it.
  EXPECT_EQ(ReadAll(log), "vyrplay: stopped; \"" + out + "\" is left as it was.\n");
}

TEST_F(VyrplayRender, AFullDiskLeavesTheEarlierFileAsItWas) {
  // A file-size limit stands in for a full disk: the demo's render is some
  // 6 MB as WAV, 400 KB as Vorbis (normalized, its float file first fills the
  // disk). Each format says the system's reason (Vorbis lost it once).
  const struct {
    const char* name;
    bool normalize;
    const char* limitKiB;
  } cases[] = {{"song.wav", false, "2048"}, {"song.wav", true, "2048"}, {"song.flac", false, "200"},
               {"song.ogg", false, "200"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.normalize ? " --normalize" : ""));
    OutputFolder here;
    const std::string out = here.File(c.name);
    WriteAll(out, "an earlier render");
    // The shell sets the limit for itself and exec puts vyrplay in its place, so the test program
    // is not limited and the exit status is vyrplay's. The word after the script becomes $0; the
    // rest is what "$@" stands for.
    std::vector<std::string> args = {"/bin/sh", "-c", std::string("ulimit -f ") + c.limitKiB + "; exec \"$@\"", "sh",
                                     VYRPLAY_PATH, "--render", out, VYR_EXAMPLES_DIR "/demo.kar"};
    if (c.normalize) args.push_back("--normalize");
    const ProgramRun run = RunProgram(args);
    // Writing past the limit raises SIGXFSZ, which ends a process by default. Status 1 with the
    // system's words for EFBIG needs that signal ignored or handled, so that the write fails with
    // an error.
    EXPECT_EQ(run.exitStatus, 1) << run.err;
    EXPECT_EQ(run.err, "vyrplay: \"" + out + "\" cannot be written: File too large.\n");
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(ReadAll(out), "an earlier render");
    EXPECT_EQ(here.Names(), std::vector<std::string>{c.name}) << "a temporary file was left";
  }
}

// A small tmpfs of the test's own (a mount namespace of its own: root only),
// on which args run; false when it cannot be made here.
bool RunOnSmallDisk(const std::string& mountPoint, const std::string& size, const std::vector<std::string>& args,
                    ProgramRun* run) {
  if (access("/usr/bin/unshare", X_OK) != 0) return false;
  // The mount point is passed as $0 of sh -c and quoted, so it needs no escaping in the script.
  const std::string mount = "mount -t tmpfs -o size=" + size + " none \"$0\"";
  // A trial mount in a namespace that vanishes with it. It tells a machine that cannot mount from
  // a program that fails.
  if (RunProgram({"/usr/bin/unshare", "-m", "sh", "-c", mount, mountPoint}).exitStatus != 0) return false;
  // Mounts again in a new namespace, then runs args there; && keeps them off the real disk when
  // the mount fails. The small disk is gone once the program ends, so the caller can check its
  // output and status but not its files.
  std::vector<std::string> command = {"/usr/bin/unshare", "-m", "sh", "-c",
                                      mount + " && exec \"$@\"", mountPoint};
  command.insert(command.end(), args.begin(), args.end());
  *run = RunProgram(command);
  return true;
}

TEST_F(VyrplayRender, OnAFullDiskEachFormatSaysNoSpaceAndAWavThatWouldNotFitDoesNotStart) {
  const std::string disk = folder.File("disk");
  std::filesystem::create_directory(disk);
  const std::string demo = VYR_EXAMPLES_DIR "/demo.kar";
  for (const std::string name : {"song.ogg", "song.flac"}) {
    SCOPED_TRACE(name);
    const std::string out = disk + "/" + name;
    ProgramRun run;
    // At the file's own level: no float file beside it, whose room would be counted before the start.
    if (!RunOnSmallDisk(disk, "256k", {VYRPLAY_PATH, "--render", out, "--loudness", "off", demo}, &run))
      GTEST_SKIP() << "no tmpfs can be mounted here (root only)";
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.err, "vyrplay: \"" + out + "\" cannot be written: No space left on device.\n");
  }
  // A WAV's size is known: told before the synthesizer has rendered a frame,
  // with the float file that matching the loudness goes through (16 MB).
  const std::string out = disk + "/song.wav";
  ProgramRun run;
  // Asserted, not skipped: the loop above has shown that the mount works here.
  ASSERT_TRUE(RunOnSmallDisk(disk, "256k", {VYRPLAY_PATH, "--render", out, demo}, &run));
  EXPECT_EQ(run.exitStatus, 1);
  // The free space varies, so the text before it and the unit after it are what is compared. The
  // 24 MB include the float file.
  const std::string told = "vyrplay: \"" + out + "\" cannot be written: the render takes 24 MB, and its folder has ";
  EXPECT_EQ(run.err.substr(0, told.size()), told) << run.err;
  EXPECT_TRUE(Has(run.err, " KB free.\n")) << run.err;
  EXPECT_EQ(run.out, "");
}

// Seven hours: a note at the start and one at the end, silence between.
smf::Bytes SevenHours() {
  constexpr uint32_t kTicksPerSecond = 480;  // at a second a quarter note
  // The long delta is 7 * 3600 * 480 = 12096000 ticks, well below the 268435455 a MIDI delta can
  // hold. With a second of sound at each end the song lasts 7 hours and 2 s.
  return smf::File(0, 480)
      .Add(smf::Track()
               .Tempo(0, 1000000)
               .NoteOn(0, 0, 60, 100)
               .NoteOff(kTicksPerSecond, 0, 60)
               .NoteOn(7 * 3600 * kTicksPerSecond, 0, 64, 100)
               .NoteOff(kTicksPerSecond, 0, 64)
               .End())
      .ToBytes();
}

TEST_F(VyrplayRender, ASevenHourRenderStartsOnlyWithFullLength) {
  // Seven hours of WAV are 4.8 GB: the render itself (RF64, read back whole)
  // is too large to run here each time; its start is what --full-length opens.
  const TempFile song(SevenHours());
  const std::string out = folder.File("song.wav");
  WriteAll(out, "an earlier render");
  const ProgramRun run = Vyrplay({"--render", out, song.Path()});
  EXPECT_EQ(run.exitStatus, 1);
  // 4.8 GB is 25200 s * 48000 frames * 2 channels * 2 bytes = 4838400000. The message names the
  // song, not the target, since its length is what is refused.
  EXPECT_EQ(run.err, "vyrplay: \"" + song.Path() +
                         "\" would render 7 hours of audio (4.8 GB). A render of more than 3 hours starts only with "
                         "--full-length (a damaged song can seem to last up to a day).\n");
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(ReadAll(out), "an earlier render");
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"song.wav"}) << "a temporary file was left";

  const std::string log = folder.File("log");
  ChildProcess render;
  ASSERT_TRUE(render.Start({VYRPLAY_PATH, "--full-length", "--render", out, song.Path()}, {}, log));
  bool writing = false;
  while (!writing && render.Running()) {
    // The folder also holds the earlier song.wav and the log, so the temporary file is known by
    // its beginning, ".song.".
    for (const std::string& name : folder.Names()) {
      struct stat st {};
      if (name.rfind(".song.", 0) == 0 && stat(folder.File(name).c_str(), &st) == 0 && st.st_size > 200000)
        writing = true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(writing) << "the render did not start: " << ReadAll(log);
  // Stopped as soon as it is seen to write, long before the gigabytes are on the disk.
  render.Signal(SIGINT);
  EXPECT_EQ(render.Wait(60000), std::optional<int>(130)) << ReadAll(log);
  EXPECT_EQ(ReadAll(out), "an earlier render");
}

TEST_F(VyrplayRender, TemporariesThatAKilledRenderLeftAreRemovedAfterADay) {
  const TempFile song(Chord());
  const std::string out = folder.File("song.wav");
  // Makes a leftover file. An old one gets a time 48 hours back, past the one day after which it
  // may be removed.
  const auto put = [this](const std::string& name, bool old) {
    WriteAll(folder.File(name), "left by a render killed");
    if (!old) return;
    const auto twoDaysAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours(48);
    std::filesystem::last_write_time(folder.File(name), twoDaysAgo);
  };
  put(".song.a1B2c3.wav", true);      // ours: removed
  put(".song.wav.raw.Zz9yX8.wav", true);  // the float file of a normalized render: removed
  put(".song.d4E5f6.wav", false);     // a render still running, maybe: kept
  // Each name misses the pattern in one point: another ending, another song, five characters
  // instead of six, a hyphen among the six, no dot in front, no random part at all. They are old,
  // so age alone must not be enough.
  for (const std::string name : {".song.a1B2c3.flac", ".other.a1B2c3.wav", ".song.a1B2c.wav", ".song.a1B2-3.wav",
                                 "song.a1B2c3.wav", ".song.wav"})
    put(name, true);  // not ours for this target: kept
  const ProgramRun run = Vyrplay({"--render", out, song.Path()});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  // Eight names: the six above, the recent temporary file and the new render. The two old
  // leftovers are gone.
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{".other.a1B2c3.wav", ".song.a1B2-3.wav", ".song.a1B2c.wav",
                                                      ".song.a1B2c3.flac", ".song.d4E5f6.wav", ".song.wav",
                                                      "song.a1B2c3.wav", "song.wav"}));
}

// At one tick a quarter and 0xFFFFFF = 16777215 microseconds a quarter, a tick lasts 16.8 s. The
// end lies 0x0FFFFFFF = 268435455 ticks after the note, about 4.5 billion seconds or 142 years.
TEST_F(VyrplayRender, ASongThatEndsYearsAfterItsLastNoteEndsWithItsSoundAndReplacesTheFileAsItWas) {
  // 44 bytes: the slowest tempo, one tick a quarter note, the end a huge delta after one note.
  const TempFile song(smf::File(0, 1)
                          .Add(smf::Track().Tempo(0, 0xFFFFFF).NoteOn(0, 0, 60, 100).NoteOff(0, 0, 60).End(0x0FFFFFFF))
                          .ToBytes());
  const std::string out = folder.File("long.wav");
  WriteAll(out, "an earlier render");
  // Differs from the usual 0644 of a new file, so the check at the end can tell whether the
  // permissions were carried over.
  chmod(out.c_str(), 0640);
  const ProgramRun run = Vyrplay({"--render", out, song.Path()});
  // Leaving out the silence is a notice on standard error, not a failure.
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_TRUE(Has(run.err, " of silence; the render stops after its last sound.\n")) << run.err;
  const SoundFileInfo info = ReadInfo(out);
  EXPECT_EQ(info.channels, 2);
  EXPECT_GT(info.frames, 0);
  // Ten seconds at 48000 frames a second: room for the note to die away, and nothing like the
  // length the file claims.
  EXPECT_LT(info.frames, 10 * 48000);
  struct stat st {};
  ASSERT_EQ(stat(out.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u) << "the replaced file's permissions were not kept";
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"long.wav"});
}

class VyrplayPlay : public JackServerTest {
 protected:
  void SetUp() override {
    UseTestSoundFont();
    // Playing keeps each song's loudness in the song library: the test's own.
    setenv("XDG_DATA_HOME", NewPrivateSubdir().c_str(), 1);
    // Comes after the variables are set, so that whatever is started from here on inherits them.
    JackServerTest::SetUp();
  }

  /// The loudest sample heard while vyrplay plays with args.
  float PeakPlayed(const std::vector<std::string>& args) {
    JackAudioMeter ears(60);  // longer than the run: everything heard counts
    EXPECT_TRUE(ears.Ok());
    ProgramRun run;
    // Set when vyrplay has ended, so the loop below stops waiting for ports that will never come.
    std::atomic<bool> ended{false};
    // Vyrplay blocks until the program ends, but the meter must be connected while it plays, hence
    // the thread.
    std::thread program([&] {
      run = Vyrplay(args);
      ended = true;
    });
    bool connected = false;
    while (!connected && !ended) {
      connected = ears.Connect("vyrplayer");
      if (!connected) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Must come before run is read, since the thread writes it, and before the function returns:
    // destroying a thread that is still joinable ends the test program.
    program.join();
    EXPECT_TRUE(connected) << "the plug-in's outputs never appeared\n" << run.err;
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    return ears.Peak();
  }
};

// A held chord whose channel volume is volume.
smf::Bytes ChordAt(uint8_t volume) {
  // Controller 7 is the channel volume, set before the notes. No tempo is given, so MIDI's 500000
  // microseconds a quarter hold: the 960 ticks of chord are 1 s, and the end comes half a second
  // later.
  return smf::File(0, 480)
      .Add(smf::Track()
               .Controller(0, 0, 7, volume)
               .NoteOn(0, 0, 60, 80)
               .NoteOn(0, 0, 67, 80)
               .NoteOff(960, 0, 60)
               .NoteOff(0, 0, 67)
               .End(480))
      .ToBytes();
}

// The floor of 1e-9, -180 dB, keeps silence from giving minus infinity, which would spoil the
// differences taken below.
double Db(float peak) { return 20 * std::log10(std::max(peak, 1e-9f)); }

TEST_F(VyrplayPlay, TwoSongsTwelveDecibelsApartPlayAtOneLevelUnlessLoudnessIsOff) {
  // Volume 50 against 100: 12 dB down by FluidSynth's volume curve.
  const TempFile loud(ChordAt(100)), quiet(ChordAt(50));
  // The volume acts by its square: 100 / 50 squared is 4, and 20 * log10(4) is 12.04 dB.
  const double ownApart =
      Db(PeakPlayed({"--loudness", "off", loud.Path()})) - Db(PeakPlayed({"--loudness", "off", quiet.Path()}));
  RecordProperty("own_levels_dB_apart", std::to_string(ownApart));
  EXPECT_NEAR(ownApart, 12, 1.5) << "the file's own levels";

  // The first play measures each song and keeps it; the next plays at its
  // gain from the first note. A target both reach within the gain's bounds.
  PeakPlayed({"--loudness", "-30", loud.Path(), quiet.Path()});
  // Each play is a new process, so the gain used from the first note comes from the library that
  // the run before filled.
  const double matchedApart = Db(PeakPlayed({"--loudness", "-30", loud.Path()})) -
                              Db(PeakPlayed({"--loudness", "-30", quiet.Path()}));
  RecordProperty("matched_dB_apart", std::to_string(matchedApart));
  EXPECT_NEAR(matchedApart, 0, 1.0);
}

TEST_F(VyrplayPlay, SongsPlayOneAfterAnotherAndABadOneIsToldOnTheWay) {
  const TempFile song(Chord());
  const TempFile text(std::string("hello, this is no MIDI file"));
  const ProgramRun run = Vyrplay({song.Path(), text.Path(), song.Path()});
  // 1 because of the text file, though the songs on either side of it play.
  EXPECT_EQ(run.exitStatus, 1) << run.err;
  EXPECT_TRUE(Has(run.err, "vyrplay: \"" + text.Path() + "\" is not a MIDI file.\n")) << run.err;
  // No titles: each song is headed by its file's name, both played.
  const std::string name = song.Path().substr(song.Path().rfind('/') + 1);
  EXPECT_EQ(run.out, name + "\n" + name + "\n");
}

TEST_F(VyrplayPlay, APlaylistPlaysItsSongsAndTellsTheLinesItSkips) {
  const std::string dir = NewPrivateSubdir();
  const smf::Bytes chord = Chord();
  WriteAll(dir + "/chord.mid", std::string(chord.begin(), chord.end()));
  mkdir((dir + "/lists").c_str(), 0700);
  const std::string list = dir + "/lists/evening.m3u";
  WriteAll(list, "#EXTM3U\r\n#EXTINF:2,A chord\r\n../chord.mid\r\nhttps://example.org/x.mid\r\n../chord.mid\r\n");
  const ProgramRun run = Vyrplay({list});
  EXPECT_EQ(run.exitStatus, 1) << run.err;
  EXPECT_TRUE(Has(run.err, "vyrplay: " + list + ", line 4: \"https://example.org/x.mid\" is a web address")) << run.err;
  // The web address is skipped and the two chords play, headed by the file's name and not by the
  // title in the #EXTINF line.
  EXPECT_EQ(run.out, "chord.mid\nchord.mid\n");
}

TEST_F(VyrplayPlay, AnOutputLostMidSongIsToldAndTheStatusIsNot0) {
  const TempFile song(TenMinutes());
  const std::string log = PrivateDir() + "/lost-output.log";
  ChildProcess play;
  ASSERT_TRUE(play.Start({VYRPLAY_PATH, song.Path()}, {}, log));
  // Playing once the song is headed by its file's name (standard output is no terminal).
  const std::string name = song.Path().substr(song.Path().rfind('/') + 1);
  // Waits at most 3000 * 20 ms, a minute, for the heading, and stops early if the program ends.
  for (int i = 0; i < 3000 && play.Running() && !Has(ReadAll(log), name + "\n"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_TRUE(play.Running()) << ReadAll(log);
  ASSERT_TRUE(Has(ReadAll(log), name + "\n")) << ReadAll(log);
  // Takes the sound server away in mid-song. The song lasts ten minutes, so the end seen below is
  // not its own.
  mServer.Stop();
  EXPECT_EQ(play.Wait(60000), std::optional<int>(1)) << ReadAll(log);
  EXPECT_TRUE(Has(ReadAll(log), "vyrplay: The song stopped: the output has gone (its sound server ended).\n"))
      << ReadAll(log);
}

// Words with a tune on channel 2, a syllable to each note, and a bass on channel 0 between them.
smf::Bytes SungTune() {
  smf::Track words, tune, bass;
  words.Text(0, 3, "Words");
  tune.Program(0, 2, 73);
  // At tick 96 + 48i a syllable and a tune note start together, the note lasting 48 ticks. The
  // bass starts at 120 + 48i for 24 ticks, the second half of each note. Every fourth syllable
  // ends in a carriage return, which makes four lines of four.
  for (int i = 0; i < 16; ++i) {
    words.Lyric(i == 0 ? 96 : 48, i % 4 == 3 ? "la\r" : "la ");
    tune.NoteOn(i == 0 ? 96 : 0, 2, uint8_t(60 + i % 8), 90).NoteOff(48, 2, uint8_t(60 + i % 8));
    bass.NoteOn(i == 0 ? 120 : 24, 0, 36, 90).NoteOff(24, 0, 36);
  }
  return smf::File(1, 96).Add(smf::Track().Tempo(0, 250000).End()).Add(words.End()).Add(tune.End()).Add(bass.End()).ToBytes();
}

// A note-on is the status 0x90 plus the channel; one with velocity 0 counts as a note-off in MIDI
// and is left out.
int NoteOnsOn(const std::vector<MidiRecorder::Event>& events, unsigned channel) {
  int n = 0;
  for (const MidiRecorder::Event& e : events)
    if (e.bytes.size() == 3 && e.bytes[0] == 0x90 + channel && e.bytes[2] > 0) ++n;
  return n;
}

TEST_F(VyrplayPlay, GuideOffPlaysTheSongWithoutItsMelody) {
  const TempFile song(SungTune());
  EXPECT_EQ(Vyrplay({"--guide", "maybe", song.Path()}).exitStatus, 2);
  for (const bool guide : {true, false}) {
    // A new recorder for each run, so the two counts do not add up.
    MidiRecorder recorder({"in"});
    ASSERT_TRUE(recorder.Ok());
    std::vector<std::string> args{"--port", recorder.PortName(0)};
    if (!guide) args.insert(args.end(), {"--guide", "off"});
    args.push_back(song.Path());
    const ProgramRun run = Vyrplay(args);
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    const std::vector<MidiRecorder::Event> heard = recorder.Events();
    EXPECT_EQ(NoteOnsOn(heard, 0), 16) << "the bass either way";
    // The tune is on channel 2; with the guide off none of its notes may arrive, while the bass is
    // untouched.
    EXPECT_EQ(NoteOnsOn(heard, 2), guide ? 16 : 0) << (guide ? "with" : "without") << " the guide";
  }
}

// Each "[m:ss.cc]" of text: --lyrics lines and LRC line times alike.
static std::vector<std::string> LineTimes(const std::string& text) {
  std::vector<std::string> times;
  // A bracket counts right after a newline, so callers put one in front of a text that may start
  // with a bracket. ++at steps past the newline just found, or it would be found again.
  for (std::size_t at = 0; (at = text.find("\n[", at)) != std::string::npos; ++at) {
    const std::size_t close = text.find(']', at);
    std::string t = text.substr(at + 2, close - at - 2);
    // Passes over bracketed tags that are not times: they lack a colon or do not start with a
    // digit.
    if (t.find(':') == std::string::npos || !std::isdigit(static_cast<unsigned char>(t[0]))) continue;
    // "00:02.40" has 8 characters and becomes "0:02.40", the form --lyrics prints.
    if (t.size() == 8 && t[0] == '0') t.erase(0, 1);  // LRC writes two digits of minutes
    times.push_back(t);
  }
  return times;
}

TEST(VyrplayExport, LrcLinesAtTheTimesLyricsPrintsAtAnyTempoAndUsageRefused) {
  const std::string demo = VYR_EXAMPLES_DIR "/demo.kar";
  const std::string lrc = PrivateDir() + "/demo.lrc";
  const ProgramRun lines = Vyrplay({"--lyrics", demo});
  ASSERT_EQ(lines.exitStatus, 0) << lines.err;
  const ProgramRun exported = Vyrplay({"--export", lrc, demo});
  ASSERT_EQ(exported.exitStatus, 0) << exported.err;
  EXPECT_EQ(exported.out, lrc + ": 42 syllables\n");
  EXPECT_EQ(LineTimes("\n" + ReadAll(lrc)), LineTimes(lines.out));
  // Without this the comparison above would hold for two empty lists as well.
  EXPECT_EQ(LineTimes(lines.out).size(), 6u);
  // At half the tempo every time doubles (cut to centiseconds after scaling).
  ASSERT_EQ(Vyrplay({"--tempo", "50", "--export", lrc, demo}).exitStatus, 0);
  // The second line starts at 0:07.20 at full tempo, and 7.20 * 2 = 14.40.
  EXPECT_EQ(LineTimes("\n" + ReadAll(lrc))[1], "0:14.40");

  // Among these are a missing song, an ending no export takes, a key or tempo out of range, --key
  // without an export, and --audio with an LRC file or a changed key.
  const std::vector<std::vector<std::string>> usage = {
      {"--export", lrc},
      {"--export", PrivateDir() + "/demo.srt", demo},
      {"--key", "2", demo},
      {"--key", "13", "--export", lrc, demo},
      {"--tempo", "20", "--export", lrc, demo},
      {"--audio", "--export", lrc, demo},
      {"--audio", "--key", "1", "--export", PrivateDir() + "/demo.txt", demo},
      {"--export", lrc, "--lyrics", demo},
  };
  for (const auto& args : usage) {
    SCOPED_TRACE(args[0] + " " + args[1]);
    EXPECT_EQ(Vyrplay(args).exitStatus, 2);
  }
  const TempFile noWords(Chord());
  const ProgramRun none = Vyrplay({"--export", lrc, noWords.Path()});
  // The arguments are right and the song is what fails, so 1 and not 2.
  EXPECT_EQ(none.exitStatus, 1);
  EXPECT_EQ(none.err, "vyrplay: \"" + noWords.Path() + "\" has no words to export.\n");
}

TEST(VyrplayExport, AnUltraStarSongWithItsAudioBesideIt) {
  if (!UseTestSoundFont()) GTEST_SKIP() << kTimGM6mb << " is not installed";
  const std::string txt = PrivateDir() + "/with-audio.txt";
  const ProgramRun run = Vyrplay({"--audio", "--export", txt, VYR_EXAMPLES_DIR "/demo.kar"});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  // The tag gives the bare file name, so it points to a file in the same folder as the text.
  EXPECT_TRUE(Has(ReadAll(txt), "\n#MP3:with-audio.ogg\n")) << ReadAll(txt);
  SF_INFO info{};
  SNDFILE* ogg = sf_open((PrivateDir() + "/with-audio.ogg").c_str(), SFM_READ, &info);
  ASSERT_NE(ogg, nullptr);
  // Frames divided by the rate are seconds: more than 30 s of sound, whatever the rate.
  EXPECT_GT(info.frames, 30 * info.samplerate);
  sf_close(ogg);
}
