// The note strip's cost: CPU time of the user-interface thread while the strip
// follows a song playing (examples/demo.kar on the system clock, a silent
// output), drawn offscreen at its 30 frames a second, as a share of one core
// beside the target of at most 5 %. Twice: as it draws while playing (the
// columns that changed), and with the whole strip repainted 30 times a second
// on top of its own frames, more than a frame ever costs. The pitch
// tracker's share is tracker_cpu's.
//   build/bench/scoring/scoring_strip_bench [SECONDS [WIDTH HEIGHT]] (12 s each: the demo lasts 30 s)
#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>

#include "app/singing/MelodyGuide.h"
#include "app/karaokewindow/NoteBars.h"
#include "app/ShellGlobals.h"
#include "bench/MachineState.h"
#include "engine/MIDIPlayerEngine.h"
#include "session/PlayerSession.h"
#include "tools/vyrplay/SilentDevice.h"

namespace {

double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

class PaintCounter : public QObject {
 public:
  int paints = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    paints += e->type() == QEvent::Paint;
    return false;
  }
};

/// Serves events for seconds while the strip draws; with full, the whole strip repainted 30 times a second besides.
void Measure(NoteBars& bars, double seconds, bool full, const char* what) {
  PaintCounter counter;
  bars.installEventFilter(&counter);
  QTimer whole;
  if (full) {
    whole.setInterval(1000 / kNoteBarsFps);
    QObject::connect(&whole, &QTimer::timeout, &bars, [&] { bars.update(); });
    whole.start();
  }
  QEventLoop loop;
  QTimer::singleShot(static_cast<int>(seconds * 1000), &loop, &QEventLoop::quit);
  QElapsedTimer wall;
  wall.start();
  const double cpuStart = ThreadCpuSeconds();
  loop.exec();
  const double cpu = ThreadCpuSeconds() - cpuStart;
  const double elapsed = static_cast<double>(wall.elapsed()) / 1000;
  std::printf("  %s: %.2f %% of one core (target <= 5 %%), %d paints in %.1f s (%.1f a second, %.2f ms of CPU each)\n",
              what, 100 * cpu / elapsed, counter.paints, elapsed, counter.paints / elapsed,
              counter.paints ? 1000 * cpu / counter.paints : 0.0);
  bars.removeEventFilter(&counter);
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  const double seconds = argc > 1 ? std::atof(argv[1]) : 12;
  const int width = argc > 3 ? std::atoi(argv[2]) : 1280;
  const int height = argc > 3 ? std::atoi(argv[3]) : 144;
  PrintMachineState();
  QApplication app(argc, argv);

  PlayerSession session;
  gSession = &session;
  session.InstallOutput(new SilentDevice);
  session.StartKaraoke(nullptr);
  session.StartBackground({});
  const std::string song = std::string(VYR_EXAMPLES_DIR) + "/demo.kar";
  OpenSteps steps;
  steps.titled = [](const IndSong& s, const KarTitles&) { FindMelodyOf(s); };
  const OpenResult opened = session.Open(song.c_str(), steps);
  if (!opened.opened || SongMelodyNotes().empty()) {
    std::fprintf(stderr, "scoring_strip_bench: %s: %s\n", song.c_str(),
                 opened.opened ? "no melody found" : opened.error.c_str());
    return 1;
  }

  QWidget window;
  window.resize(width, height);
  NoteBars bars(&window, {});
  bars.setGeometry(0, 0, width, height);
  bars.SongChanged();
  window.show();
  bars.show();
  std::printf("note strip (%d x %d, offscreen) over %s playing, %.0f s each\n", width, height, song.c_str(), seconds);
  Measure(bars, seconds, false, "as drawn while playing");
  Measure(bars, seconds, true, "and the whole strip 30 times a second");
  if (!MIDIPlayer_Playing()) std::printf("  (the song ended during the run: give fewer seconds)\n");

  MIDIPlayer_StopPlay();
  session.Close();
  gSession = nullptr;
  return 0;
}
