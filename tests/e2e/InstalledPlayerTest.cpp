// The installed program on real parts, as a newcomer meets it: installed to a
// prefix of its own, started from the command line on the demo karaoke song on
// an X server, playing through the installed plug-in and FluidSynth into a
// private JACK server; the lyrics read from the screen; closed the way a
// window manager closes it.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <QSettings>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>

#include "support/JackAudioMeter.h"
#include "support/JackTestServer.h"
#include "support/PrivateDir.h"
#include "support/TestSoundFont.h"
#include "tests/support/ChildProcess.h"
#include "tests/e2e/KaraokePicture.h"
#include "tests/e2e/KaraokeReference.h"
#include "tests/e2e/XvfbDisplay.h"

namespace {

namespace fs = std::filesystem;

// Both windows name the song they play by its own title (the song opens as
// the windows appear: the output loads meanwhile).
constexpr const char* kMainTitle = "Twinkle, Twinkle, Little Star \u2014 Tovel's MIDI Player";
constexpr const char* kKaraokeTitle = "Twinkle, Twinkle, Little Star \u2014 VYR Karaoke";

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

/// Runs a shell command; its exit status and standard output (errors included).
int RunShell(const std::string& command, std::string* output) {
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return -1;
  char buffer[512];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output->append(buffer, n);
  const int status = pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

/// Calls poll every 50 ms until it answers true or timeoutMs have passed.
bool WaitFor(int timeoutMs, const std::function<bool()>& poll) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!poll()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The lyrics' part of a picture of the karaoke window: the demo's melody has
// the note bars in the lower fifth.
QImage Lyrics(const QImage& karaoke) {
  return karaoke.copy(0, 0, karaoke.width(), karaoke.height() - karaoke.height() / 5);
}

class InstalledPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
#ifndef VYR_WITH_JACK_TESTS
    GTEST_SKIP() << "JACK tests are turned off (VYR_WITH_JACK_TESTS)";
#endif
    if (XvfbDisplay::FindXvfb().empty()) GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";
    if (JackTestServer::FindJackd().empty()) GTEST_SKIP() << "jackd is not installed (Debian package jackd2)";
    // The programs it starts play TimGM6mb, whatever the machine's default.
    if (!UseTestSoundFont()) GTEST_SKIP() << kTimGM6mb << " is not installed";
    mDir = NewPrivateSubdir();
    mPrefix = mDir + "/prefix";
    mConfig = mDir + "/config";
    fs::create_directories(mConfig);
    mRuntime = mDir + "/run";
    fs::create_directories(mRuntime);
    fs::permissions(mRuntime, fs::perms::owner_all);
  }

  void TearDown() override {
    // What a failure left (logs, the installed tree, the settings) stays for a look.
    if (!mDir.empty() && !HasFailure()) fs::remove_all(mDir);
  }

  /// Installs the build to the test's own prefix, as a user does with cmake --install.
  void Install() {
    std::string output;
    ASSERT_EQ(RunShell("'" VYR_CMAKE_COMMAND "' --install '" VYR_BUILD_DIR "' --prefix '" + mPrefix + "'", &output), 0)
        << output;
  }

  std::string mDir, mPrefix, mConfig, mRuntime;
};

}  // namespace

TEST_F(InstalledPlayerTest, TheInstalledTreeHoldsEverythingAndTheProgramFindsItsPlugin) {
  Install();
  for (const char* file : {"bin/vyrplayer", "bin/vyrplay", "bin/vyrinfo", "lib/vyrplayer/libVYRQT.so",
                           "lib/vyrplayer/libvyrqt_offline.so",
                           "share/applications/vyrplayer.desktop", "share/icons/hicolor/scalable/apps/vyrplayer.svg",
                           "share/doc/vyrplayer/README.md"})
    EXPECT_TRUE(fs::is_regular_file(mPrefix + "/" + file)) << file << " is not installed";

  // Found beside the program or in ../lib/vyrplayer, and nowhere else first.
  for (const char* program : {"bin/vyrplayer", "bin/vyrplay"}) {
    std::string dynamic;
    ASSERT_EQ(RunShell("readelf -d '" + mPrefix + "/" + program + "'", &dynamic), 0) << dynamic;
    EXPECT_TRUE(Has(dynamic, "(RUNPATH)") && Has(dynamic, "[$ORIGIN:$ORIGIN/../lib/vyrplayer]"))
        << program << "\n" << dynamic;
  }
  std::string plugin;
  ASSERT_EQ(RunShell("readelf -d '" + mPrefix + "/lib/vyrplayer/libVYRQT.so'", &plugin), 0) << plugin;
  EXPECT_TRUE(Has(plugin, "libfluidsynth.so")) << plugin;

  // The installed vyrinfo reads the demo song, tempo changes and all.
  std::string info;
  ASSERT_EQ(RunShell("'" + mPrefix + "/bin/vyrinfo' '" VYR_EXAMPLES_DIR "/demo.kar'", &info), 0) << info;
  EXPECT_TRUE(Has(info, "\"format\":1")) << info;
  EXPECT_TRUE(Has(info, "\"titles\":[\"Twinkle, Twinkle, Little Star\"")) << info;

  // The installed vyrplay renders with the offline synthesizer of the installed tree.
  std::string render;
  const std::string wav = mDir + "/demo.wav";
  ASSERT_EQ(RunShell("env -u LD_LIBRARY_PATH '" + mPrefix + "/bin/vyrplay' --render '" + wav + "' '" VYR_EXAMPLES_DIR
                     "/demo.kar'", &render), 0) << render;
  EXPECT_TRUE(Has(render, wav + ": 0:3")) << render;
  EXPECT_GT(fs::file_size(wav), 1000000u);
}

TEST_F(InstalledPlayerTest, TheDemoSongPlaysIsSungOnScreenAndTheProgramClosesLikeAWindow) {
  Install();
  if (HasFatalFailure()) return;
  std::string why;
  JackTestServer jack;
  if (!jack.Start(&why)) GTEST_SKIP() << "no JACK server: " << why;
  XvfbDisplay x;
  if (!x.Start(mDir + "/xvfb.log", &why)) GTEST_SKIP() << "no X server: " << why;

  JackAudioMeter ears(3.0);  // the song's first three seconds
  ASSERT_TRUE(ears.Ok());
  ChildProcess player;
  const std::string log = mDir + "/vyrplayer.log";
  ASSERT_TRUE(player.Start({mPrefix + "/bin/vyrplayer", VYR_EXAMPLES_DIR "/demo.kar"},
                           {{"DISPLAY", x.Name()},
                            {"QT_QPA_PLATFORM", "xcb"},
                            {"XDG_CONFIG_HOME", mConfig},
                            {"XDG_DATA_HOME", mConfig + "/data"},  // the song library
                            {"XDG_RUNTIME_DIR", mRuntime},  // the control socket's, of its own
                            // FluidSynth's OpenMP pool: one thread is plenty for a small song.
                            {"OMP_NUM_THREADS", "1"},
                            // The plug-in must come from the installed tree alone.
                            {"LD_LIBRARY_PATH", std::nullopt}},
                           log));

  XvfbDisplay::Window main = 0, karaoke = 0;
  const bool started = WaitFor(60000, [&] {
    if (!player.Running()) return true;
    if (!main) main = x.FindWindow(kMainTitle);
    if (!karaoke) karaoke = x.FindWindow(kKaraokeTitle);
    return main && karaoke && ears.Connect("vyrplayer");
  });
  ASSERT_TRUE(started && player.Running())
      << "the program did not show both windows and the plug-in's outputs\n" << ReadAll(log);

  // Seen: the first paragraph, light green on dark blue, its first syllables
  // turning yellow. The main window starts over the karaoke window; the user
  // drags it aside (to the bottom right of the 1024x768 screen) and brings the
  // lyrics to the front, again at each look, since the program may still be
  // placing its windows. A picture counts once it shows the lyrics alone.
  QImage firstImage;
  KaraokePicture first;
  const bool sung = WaitFor(60000, [&] {
    x.Move(main, 600, 560);
    x.Raise(karaoke);
    firstImage = Lyrics(x.Grab(karaoke));
    first = KaraokePicture::Of(firstImage);
    return first.sungInk > 0 && first.foreign == 0;
  });
  firstImage.save(QString::fromStdString(mDir + "/karaoke-1.png"));  // kept when the test fails
  ASSERT_TRUE(sung) << "no syllable was sung on a dark blue window (see " << mDir << "/karaoke-1.png)";
  EXPECT_GT(first.text, 0) << "no syllable to sing shows";
  // The first paragraph's lines, then a gap and the next paragraph's first line
  // (close lines of a small font may touch and make one run of rows). Sung from
  // the start: the top line, from its left end, nothing of the next paragraph.
  ASSERT_GE(first.lines.size(), 2u);
  const QRect next = first.lines.back();
  EXPECT_LE(first.sungBox.top() - first.lines.front().top(), 2) << "the top line is not the one sung";
  EXPECT_LT(first.sungBox.bottom(), next.top()) << "the next paragraph is sung";
  // (A glyph's faint smoothed edge may not read as yellow: a pixel or two.)
  EXPECT_NEAR(first.sungBox.left(), first.TextLeft(first.sungBox.top(), first.sungBox.bottom()), 2)
      << "the line is not sung from its start";

  // The same paragraph drawn offscreen by the same display code.
  const QImage reference = RenderFirstParagraph(VYR_EXAMPLES_DIR "/demo.kar", firstImage.size());
  reference.save(QString::fromStdString(mDir + "/karaoke-reference.png"));
  EXPECT_EQ(KaraokePicture::InkMismatch(firstImage, reference), 0)
      << "the window does not show the first paragraph (see " << mDir << ")";

  // Later in the first line, as soon as the program gets to it.
  KaraokePicture later;
  EXPECT_TRUE(WaitFor(60000, [&] {
    x.Raise(karaoke);
    later = KaraokePicture::Of(Lyrics(x.Grab(karaoke)));
    return later.foreign == 0 && later.sungInk > first.sungInk;
  }));
  EXPECT_EQ(later.foreign, 0);
  EXPECT_GT(later.sung, 0);
  EXPECT_GT(later.sungInk, first.sungInk) << "the highlight did not move on";
  RecordProperty("sung_ink", std::to_string(first.sungInk) + " then " + std::to_string(later.sungInk));
  EXPECT_EQ(later.lines.size(), first.lines.size()) << "the paragraph changed too soon";

  // Heard (measured from the moment the outputs were connected): the drums start on the first beat.
  ASSERT_TRUE(WaitFor(60000, [&] { return ears.Done(); })) << "no audio came";
  EXPECT_GT(ears.Peak(), 0.02f) << "the first seconds of the song were silent";
  RecordProperty("peak", std::to_string(ears.Peak()));

  // Closed as the window manager closes the main window: the program ends
  // with exit status 0 and has saved its preferences.
  ASSERT_TRUE(x.RequestClose(main));
  const std::optional<int> exitCode = player.Wait(60000);
  ASSERT_TRUE(exitCode.has_value()) << "the program did not end\n" << ReadAll(log);
  EXPECT_EQ(*exitCode, 0) << ReadAll(log);
  const QSettings stored(QString::fromStdString(mConfig + "/TovelsMidiPlayer.conf"), QSettings::IniFormat);
  const QByteArray prefs = stored.value("vyrmain").toByteArray();
  ASSERT_EQ(prefs.size(), 108) << ReadAll(mConfig + "/TovelsMidiPlayer.conf");
  EXPECT_EQ(prefs.left(4), QByteArray("\x02\x00\x00\x00", 4)) << "version 2";
}

TEST_F(InstalledPlayerTest, TheTerminalPlayerIsHeardPrintsTheLinesAndStopsCleanlyOnCtrlC) {
  Install();
  if (HasFatalFailure()) return;
  std::string why;
  JackTestServer jack;
  if (!jack.Start(&why)) GTEST_SKIP() << "no JACK server: " << why;

  JackAudioMeter ears(3.0);
  ASSERT_TRUE(ears.Ok());
  // A library path that holds another libVYRQT.so (here one that cannot be
  // loaded) does not come before the installed plug-in.
  const std::string planted = mDir + "/planted";
  fs::create_directories(planted);
  std::ofstream(planted + "/libVYRQT.so") << "not a library";
  ChildProcess player;
  const std::string log = mDir + "/vyrplay.log";
  ASSERT_TRUE(player.Start({mPrefix + "/bin/vyrplay", VYR_EXAMPLES_DIR "/demo.kar"},
                           {{"OMP_NUM_THREADS", "1"}, {"LD_LIBRARY_PATH", planted}}, log));
  ASSERT_TRUE(WaitFor(60000, [&] { return !player.Running() || ears.Connect("vyrplayer"); }) && player.Running())
      << "the plug-in's outputs did not come\n" << ReadAll(log);
  ASSERT_TRUE(WaitFor(60000, [&] { return ears.Done(); })) << "no audio came";
  EXPECT_GT(ears.Peak(), 0.02f) << "the first seconds of the song were silent";

  // Standard output is a file: plain lines, each with the song's time when it
  // was shown: the first is sung at 2.40 s and shown then, or a little later on
  // a busy machine, while it is still the line being sung (the next comes at 7.20 s).
  const std::regex firstLine(R"(\[0:0(\d\.\d\d)\] Twinkle, twinkle, little star,\n)");
  std::smatch shown;
  std::string printed;
  ASSERT_TRUE(WaitFor(60000, [&] {
    printed = ReadAll(log);
    return std::regex_search(printed, shown, firstLine);
  })) << printed;
  const double shownAt = std::stod(shown[1]);
  EXPECT_GE(shownAt, 2.40) << printed;
  EXPECT_LT(shownAt, 7.20) << printed;
  EXPECT_TRUE(Has(ReadAll(log), "Twinkle, Twinkle, Little Star\nTraditional, words by Jane Taylor\n")) << "no titles";

  // Ctrl+C: playback stops, the synthesizer is closed, the status says so.
  player.Signal(SIGINT);
  const std::optional<int> exitCode = player.Wait(60000);
  ASSERT_TRUE(exitCode.has_value()) << "the program did not end\n" << ReadAll(log);
  EXPECT_EQ(*exitCode, 130) << ReadAll(log);
  std::string clients;
  RunShell("jack_lsp", &clients);
  EXPECT_FALSE(Has(clients, "vyrplayer:")) << "the synthesizer's outputs are still there\n" << clients;
}
