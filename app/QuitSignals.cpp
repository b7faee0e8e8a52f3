#include "app/QuitSignals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include <QCoreApplication>
#include <QSocketNotifier>

#include "app/ShellGlobals.h"
#include "app/UserMessage.h"

namespace {

constexpr int kQuitSignals[] = {SIGTERM, SIGINT, SIGHUP};
int gWakeFds[2] = {-1, -1};
std::atomic<bool> gSignalled{false};

void OnQuitSignal(int sig) {
  if (gSignalled.exchange(true)) {
    // Asked twice: whatever holds the shutdown up, the user means it.
    signal(sig, SIG_DFL);
    raise(sig);
    return;
  }
  const int saved = errno;
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = write(gWakeFds[1], &byte, 1);
  errno = saved;
}

}  // namespace

void WatchQuitSignals() {
  if (gWakeFds[0] < 0 && pipe2(gWakeFds, O_CLOEXEC | O_NONBLOCK) != 0) return;
  gSignalled = false;
  QuitQuietlyOff();
  // Only the handler's write happens in signal context; the request itself is
  // made on the user-interface thread, as a click on the close box makes it.
  auto* notifier = new QSocketNotifier(gWakeFds[0], QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
    char drained[16];
    while (read(gWakeFds[0], drained, sizeof drained) > 0) {
    }
    gEndRequested = true;
    QuitQuietly();  // an open message box would hold the shutdown up until clicked
  });
  struct sigaction action {};
  action.sa_handler = OnQuitSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int sig : kQuitSignals) sigaction(sig, &action, nullptr);
}
