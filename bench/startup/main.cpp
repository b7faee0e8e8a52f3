// Start-up benchmark, run by hand: the windowed player (offscreen) from the
// start of its process to the main window serving events, and to the first
// sound of a one-note song whose Play is pressed as soon as the window serves
// events, heard through the plug-in on a private JACK server (dummy backend,
// 48 kHz, 256 frames: the figure includes one to two periods of audio). Each
// SoundFont is measured in a fresh process, a few times; the median is printed.
//
//   build/bench/startup/startup_bench [RUNS]      (default 5)
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <QTimer>

#include "bench/MachineState.h"
#include "app/mainwindow/MainDialog.h"
#include "app/mainwindow/PlayerActions.h"
#include "app/Shell.h"
#include "app/ShellGlobals.h"
#include "midi/smfwrite/SmfWriter.h"
#include "platform/Handles.h"
#include "plugin_qt/SoundFontChoice.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/JackAudioMeter.h"
#include "tests/support/JackTestServer.h"

namespace {

constexpr const char* kSoundFonts[] = {"/usr/share/sounds/sf2/TimGM6mb.sf2", "/usr/share/sounds/sf2/FluidR3_GM.sf2"};
constexpr int64_t kGiveUpNs = 20'000'000'000;
constexpr float kHeard = 1e-4f;

double Ms(int64_t ns) { return double(ns) / 1e6; }

// One run in this process: prints "WINDOW_MS SOUND_MS" (-1 for no sound).
int MeasureOnce(const char* song) {
  const int64_t start = MonotonicNanoseconds();
  std::atomic<int64_t> windowNs{0}, soundNs{0};
  std::atomic<bool> done{false};
  // Listens for the player's client from the start, as a user's ears would.
  std::thread listener([&] {
    JackAudioMeter meter(60);
    while (!done && meter.Ok()) {
      if (meter.Connect("vyrplayer") && meter.Peak() > kHeard) {
        soundNs = MonotonicNanoseconds();
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  std::string programName = "vyrplayer", path = song;
  char* argv[] = {programName.data(), path.data(), nullptr};
  int argc = 2;
  VyrMain(argc, argv, [&] {
    QTimer::singleShot(0, [&] {
      windowNs = MonotonicNanoseconds();
      PlayPauseOrContinue();
    });
    auto* watch = new QTimer(gMainDialog);
    QObject::connect(watch, &QTimer::timeout, [&] {
      if (soundNs || MonotonicNanoseconds() - start > kGiveUpNs) gMainDialog->close();
    });
    watch->start(5);
  });
  done = true;
  listener.join();
  std::printf("%.1f %.1f\n", Ms(windowNs - start), soundNs ? Ms(soundNs - start) : -1.0);
  return 0;
}

double Median(std::vector<double> v) {
  if (v.empty()) return -1;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  PrintMachineState({"fluidsynth", "jackd"});
  if (argc == 3 && std::string(argv[1]) == "--once") return MeasureOnce(argv[2]);
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

  JackTestServer jack;
  std::string why;
  if (!jack.Start(&why)) {
    std::fprintf(stderr, "startup_bench: no JACK server: %s\n", why.c_str());
    return 1;
  }
  char dirPattern[] = "/tmp/vyr-startup-XXXXXX";
  const std::string dir = mkdtemp(dirPattern) ? dirPattern : "/tmp";
  const std::string song = dir + "/note.mid";
  const smf::Bytes bytes =
      smf::File(0, 96).Add(smf::Track().Tempo(0, 500000).NoteOn(0, 0, 60, 110).NoteOff(192, 0, 60).End()).ToBytes();
  std::ofstream(song, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));

  std::printf("start of the process to ...       main window    first sound   (median of %d)\n", runs);
  for (const char* soundFont : kSoundFonts) {
    if (access(soundFont, R_OK) != 0) {
      std::printf("  %-38s not installed\n", soundFont);
      continue;
    }
    std::vector<double> window, sound;
    for (int run = 0; run < runs; ++run) {
      const std::string out = dir + "/run.txt";
      std::ofstream{out, std::ios::trunc};
      ChildProcess child;
      // A settings folder of its own: no stored choice of sound.
      const ChildProcess::Env env{{"QT_QPA_PLATFORM", "offscreen"},
                                  {"XDG_CONFIG_HOME", dir + "/config" + std::to_string(run)},
                                  {kVyrqtSoundFontVariable, soundFont}};
      if (!child.Start({"/proc/self/exe", "--once", song}, env, out)) return 1;
      child.Wait(60000);
      double w = -1, s = -1;
      std::ifstream in(out);
      std::string line;
      while (std::getline(in, line))
        if (std::sscanf(line.c_str(), "%lf %lf", &w, &s) == 2) break;
      if (w > 0) window.push_back(w);
      if (s > 0) sound.push_back(s);
    }
    std::printf("  %-38s %7.0f ms   %7.0f ms\n", soundFont, Median(window), Median(sound));
  }
  std::printf("targets: main window <= 500 ms with FluidR3; first sound <= 300 ms with TimGM6mb\n");
  return 0;
}
