// The player with a test hook, for tests that run the program as a user
// starts it: the same start-up, loop and shutdown (VyrMain), with messages for
// the user printed instead of shown, and on standard output what a test needs:
//   line103: <text>    once the program runs and its output is in (after the command-line file)
//   nice: <n>          the process's nice value then
//   pid: <n>           the process's id, for tests that signal it
//   playing: <0|1>     VYR_PROBE_CLOSE_MS later, just before the main window is closed
//   message: <text>    each message for the user
//   exit: <code> threads: <n>   after VyrMain has returned
// Built only into this test program, never into vyrplayer.
#include <dirent.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include <QThreadPool>
#include <QTimer>

#include "app/mainwindow/MainDialog.h"
#include "app/Shell.h"
#include "app/ShellGlobals.h"
#include "app/sound/SoundLoader.h"
#include "app/UserMessage.h"
#include "engine/MIDIPlayerEngine.h"

namespace {

int ThreadCount() {
  int n = 0;
  if (DIR* tasks = opendir("/proc/self/task")) {
    while (const dirent* e = readdir(tasks))
      if (e->d_name[0] != '.') ++n;
    closedir(tasks);
  }
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  SetUserMessageSink([](const QString&, const QString& text) {
    std::printf("message: %s\n", text.toUtf8().constData());
    std::fflush(stdout);
  });
  const char* closeMs = std::getenv("VYR_PROBE_CLOSE_MS");
  const int closeAfter = closeMs ? std::atoi(closeMs) : 0;
  const int code = VyrMain(argc, argv, [closeAfter] {
    // Qt keeps idle workers of its own pool (image conversions) for half a
    // minute; they are Qt's, not the player's, and are let go at once here
    // so that the count at the end is of the player's threads.
    QThreadPool::globalInstance()->setExpiryTimeout(0);
    // The output loads on its own thread: the line is read once it is in.
    auto* ready = new QTimer(gMainDialog);
    QObject::connect(ready, &QTimer::timeout, [ready, closeAfter] {
      if (SoundLoading() || gEndRequested) return;
      ready->stop();
      std::printf("line103: %s\n", gMainDialog->Line().toUtf8().constData());
      std::printf("nice: %d\n", getpriority(PRIO_PROCESS, 0));
      std::printf("pid: %d\n", int(getpid()));
      std::fflush(stdout);
      QTimer::singleShot(closeAfter, [] {
        std::printf("playing: %d\n", int(MIDIPlayer_Playing()));
        std::fflush(stdout);
        gMainDialog->close();  // as the user closes it
      });
    });
    ready->start(5);
  });
  std::printf("exit: %d threads: %d\n", code, ThreadCount());
  return code;
}
