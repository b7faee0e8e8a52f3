// The program run as a user runs it (the test build with its hook, see
// ProbeMain.cpp), on real outputs: the synthesizer plug-in playing through
// FluidSynth into a private JACK server on the dummy backend, or the MIDI port
// on that server, or nothing at all.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "support/JackAudioMeter.h"
#include "support/JackServerTest.h"
#include "support/JackTestLock.h"
#include "support/PrivateDir.h"
#include "support/TestSoundFont.h"

namespace {

struct ProgramRun {
  std::string out;
  std::string err;
  int exitCode = -1;
};

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string NewDir() { return NewPrivateSubdir(); }

/// Runs the program with args in the environment set up by the test, with a
/// settings folder of its own; it closes its main window after closeMs.
/// onLine, when given, sees each line of output as it comes.
ProgramRun RunProgram(const std::string& args, const std::string& configDir, int closeMs, bool withPlugin,
                      const std::function<void(const std::string&)>& onLine = {}) {
  setenv("XDG_CONFIG_HOME", configDir.c_str(), 1);
  setenv("XDG_DATA_HOME", (configDir + "/data").c_str(), 1);  // the song library
  // The runtime folder holds the control socket: each run is a player of its own.
  const std::string runtime = configDir + "/run";
  mkdir(runtime.c_str(), 0700);
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  setenv("VYR_PROBE_CLOSE_MS", std::to_string(closeMs).c_str(), 1);
  // FluidSynth's OpenMP pool keeps a parked worker for the life of the process;
  // with one OpenMP thread there is none, and the count is of our threads only.
  setenv("OMP_NUM_THREADS", "1", 1);
  // The plug-in's SoundFont is named: the machine's default may be a far larger one.
  UseTestSoundFont();
  if (withPlugin) setenv("LD_LIBRARY_PATH", VYRQT_DIR, 1);
  else unsetenv("LD_LIBRARY_PATH");
  const std::string errPath = configDir + "/stderr.txt";
  // A program that hangs fails the test instead of holding up the suite.
  const std::string command = "timeout 120 '" VYR_PROBE_PATH "' " + args + " 2>'" + errPath + "'";
  ProgramRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[512];
  while (fgets(buffer, sizeof buffer, pipe)) {
    run.out += buffer;
    if (onLine) onLine(buffer);
  }
  const int status = pclose(pipe);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.err = ReadAll(errPath);
  return run;
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

/// What the sound libraries print about each card, sequencer or server they
/// do not find while the player looks for an output; the player says itself
/// what matters.
void ExpectNoLibraryComplaints(const std::string& err) {
  for (const char* complaint : {"ALSA lib", "MidiOutAlsa", "Cannot connect to server", "jack server is not running"})
    EXPECT_FALSE(Has(err, complaint)) << err;
}

class ProgramTest : public JackServerTest {};

}  // namespace

TEST_F(ProgramTest, WithoutThePluginItPlaysThroughTheMidiPortAndEndsCleanly) {
  const std::string config = NewDir();
  const ProgramRun run = RunProgram("", config, 300, false);
  EXPECT_TRUE(Has(run.out, "line103: (Using std Win32 Midi)\n")) << run.out << run.err;
  EXPECT_TRUE(Has(run.out, "exit: 0 threads: 1\n")) << run.out;
  EXPECT_EQ(run.exitCode, 0);
  ExpectNoLibraryComplaints(run.err);
  // Only a privileged user may raise the priority; others run on at their own.
  if (geteuid() == 0) {
    EXPECT_TRUE(Has(run.out, "nice: -10\n")) << run.out;
  }
  const std::string stored = ReadAll(config + "/TovelsMidiPlayer.conf");
  EXPECT_TRUE(Has(stored, "vyrmain=\"@ByteArray(\\x2\\0\\0\\0")) << "version 2 stored at exit:\n" << stored;
}

TEST_F(ProgramTest, WithThePluginItSaysSoAndPlaysAKaraokeFileFromTheCommandLine) {
  const std::string config = NewDir();
  ProgramRun run = RunProgram("", config, 200, true);
  EXPECT_TRUE(Has(run.out, "line103: (Using QUICKTIME Music)\n")) << run.out << run.err;
  EXPECT_EQ(run.exitCode, 0);
  ExpectNoLibraryComplaints(run.err);

  const std::string demo = std::string(VYR_EXAMPLES_DIR) + "/demo.kar";
  run = RunProgram("'" + demo + "'", config, 1500, true);
  EXPECT_TRUE(Has(run.out, "line103: " + demo + "\n")) << run.out << run.err;
  EXPECT_TRUE(Has(run.out, "playing: 1\n")) << run.out;
  EXPECT_FALSE(Has(run.out, "message:")) << run.out;
  EXPECT_TRUE(Has(run.out, "exit: 0 threads: 1\n")) << run.out;
  EXPECT_EQ(run.exitCode, 0);
}

// What a user hears: the karaoke song through the plug-in's audio outputs.
TEST_F(ProgramTest, AKaraokeFileIsHeardThroughThePlugin) {
  JackAudioMeter ears(60);  // longer than the run: everything heard counts
  ASSERT_TRUE(ears.Ok());
  const std::string config = NewDir();
  const std::string demo = std::string(VYR_EXAMPLES_DIR) + "/demo.kar";
  ProgramRun run;
  std::atomic<bool> ended{false};
  std::thread program([&] {
    run = RunProgram("'" + demo + "'", config, 8000, true);
    ended = true;
  });
  bool connected = false;
  while (!connected && !ended) {
    connected = ears.Connect("vyrplayer");
    if (!connected) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  program.join();
  ASSERT_TRUE(connected) << "the plug-in's outputs never appeared\n" << run.out << run.err << mServer.Log();
  EXPECT_GT(ears.Peak(), 0.02f) << "nothing was heard";
  EXPECT_TRUE(Has(run.out, "playing: 1\n")) << run.out;
  EXPECT_EQ(run.exitCode, 0);
  RecordProperty("peak", std::to_string(ears.Peak()));
}

// A logout, kill or Ctrl-C ends the player as closing its window does.
TEST_F(ProgramTest, AQuitSignalEndsTheProgramNormallyAndStoresThePreferences) {
  const std::string demo = std::string(VYR_EXAMPLES_DIR) + "/demo.kar";
  for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(sig);
    const std::string config = NewDir();
    int pid = 0;
    // The window would close itself only after a minute: the signal comes
    // first, once the program plays and has said who it is.
    const ProgramRun run = RunProgram("'" + demo + "'", config, 60000, false, [&](const std::string& line) {
      if (line.rfind("pid: ", 0) != 0) return;
      pid = std::atoi(line.c_str() + 5);
      // Half a second into the song, as a user would end it.
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      if (pid > 0) kill(pid, sig);
    });
    ASSERT_GT(pid, 0) << run.out << run.err;
    EXPECT_TRUE(Has(run.out, "exit: 0 threads: 1\n")) << run.out << run.err;
    EXPECT_FALSE(Has(run.out, "playing:")) << "the window was closed, not signalled";
    EXPECT_EQ(run.exitCode, 0);
    const std::string stored = ReadAll(config + "/TovelsMidiPlayer.conf");
    EXPECT_TRUE(Has(stored, "vyrmain=\"@ByteArray(\\x2\\0\\0\\0")) << stored;
  }
}

// The JACK server dies under the playing program, which then runs on and is
// closed: it says so in its own words (none of libjack's lines), and ends
// normally, without closing the clients the server shut down.
TEST_F(ProgramTest, AServerThatDiesUnderTheProgramIsToldInItsWordsAndTheProgramEndsCleanly) {
  const std::string demo = std::string(VYR_EXAMPLES_DIR) + "/demo.kar";
  for (const bool withPlugin : {false, true}) {
    SCOPED_TRACE(withPlugin ? "the plug-in" : "the MIDI port");
    const std::string config = NewDir();
    int pid = 0;
    const ProgramRun run = RunProgram("'" + demo + "'", config, 60000, withPlugin, [&](const std::string& line) {
      if (line.rfind("pid: ", 0) == 0) {
        pid = std::atoi(line.c_str() + 5);
        mServer.Kill();
      }
      // Once told, the program is asked to end.
      if (line.rfind("message: ", 0) == 0 && pid > 0) kill(pid, SIGTERM);
    });
    EXPECT_TRUE(Has(run.out, std::string("message: ") + "The song stopped: the output has gone")) << run.out << run.err;
    EXPECT_FALSE(Has(run.err, "Cannot read socket")) << run.err;
    EXPECT_FALSE(Has(run.err, "CheckRes")) << run.err;
    // libjack keeps two idle threads of each client its server shut down.
    EXPECT_TRUE(Has(run.out, "exit: 0 threads: ")) << run.out << run.err;
    EXPECT_EQ(run.exitCode, 0);
    std::string why;
    ASSERT_TRUE(mServer.Start(&why)) << why;
  }
}

// A settings file of binary garbage: said to be damaged, kept aside as it
// was, and the program starts afresh and stores its settings (no "cannot be
// written", this start or the next).
TEST_F(ProgramTest, ADamagedSettingsFileIsPutAsideAndThePlayerStartsAfresh) {
  const std::string config = NewDir();
  std::string garbage;
  for (int i = 0; i < 4096; ++i) garbage += static_cast<char>((i * 7919 + 13) % 256);
  std::ofstream(config + "/TovelsMidiPlayer.conf", std::ios::binary) << garbage;
  ProgramRun run = RunProgram("", config, 200, false);
  EXPECT_TRUE(Has(run.out, "message: The settings file \"" + config + "/TovelsMidiPlayer.conf\" is damaged: it was kept as \"" +
                               config + "/TovelsMidiPlayer.conf.damaged-"))
      << run.out;
  EXPECT_FALSE(Has(run.out, "cannot be written")) << run.out;
  EXPECT_EQ(run.exitCode, 0);
  std::string aside;
  for (const auto& entry : std::filesystem::directory_iterator(config))
    if (entry.path().filename().string().rfind("TovelsMidiPlayer.conf.damaged-", 0) == 0) aside = entry.path();
  ASSERT_FALSE(aside.empty());
  EXPECT_EQ(ReadAll(aside), garbage) << "the damaged file was not kept as it was";
  EXPECT_TRUE(Has(ReadAll(config + "/TovelsMidiPlayer.conf"), "vyrmain=")) << "fresh settings stored";

  run = RunProgram("", config, 200, false);
  EXPECT_FALSE(Has(run.out, "message:")) << run.out;
  EXPECT_EQ(run.exitCode, 0);
}

TEST_F(ProgramTest, AMissingCommandLineFileIsToldAndTheProgramRunsOn) {
  const std::string config = NewDir();
  const ProgramRun run = RunProgram("/nonexistent/song.kar", config, 200, false);
  EXPECT_TRUE(Has(run.out, "message: \"/nonexistent/song.kar\" cannot be opened: No such file or directory"))
      << run.out;
  EXPECT_TRUE(Has(run.err, "vyrplayer: \"/nonexistent/song.kar\" cannot be opened")) << run.err;
  EXPECT_TRUE(Has(run.out, "line103: (Using std Win32 Midi)\n")) << run.out;
  EXPECT_EQ(run.exitCode, 0);
}

TEST(ProgramWithoutOutput, AStartWithNoOutputAtAllIsToldWithBothReasons) {
  const std::string config = NewDir();
  const JackTestLock jack;  // looking for a server opens JACK's database
  // No JACK server to find (and none started), the plug-in on the path.
  setenv("JACK_DEFAULT_SERVER", ("vyr-absent-" + std::to_string(getpid())).c_str(), 1);
  setenv("JACK_NO_START_SERVER", "1", 1);
  const ProgramRun run = RunProgram("", config, 0, true);
  if (Has(run.out, "line103: ")) GTEST_SKIP() << "this machine has a MIDI or audio output: " << run.out;
  EXPECT_TRUE(Has(run.out, "message: The player cannot start: there is no MIDI output.")) << run.out;
  EXPECT_TRUE(Has(run.out, "plug-in could not be used (")) << run.out;
  EXPECT_TRUE(Has(run.err, "vyrplayer: The player cannot start")) << run.err;
  ExpectNoLibraryComplaints(run.err);
  EXPECT_EQ(run.exitCode, 1);
}
