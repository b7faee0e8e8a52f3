#include "app/Shell.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>

#include <atomic>
#include <cstdint>
#include <exception>
#include <system_error>
#include <thread>

#include <QApplication>
#include <QIcon>
#include <QMetaObject>
#include <QPixmap>
#include <QTextEdit>

#include "app/ChannelsWindow.h"
#include "app/CommandLine.h"
#include "app/KaraokeColours.h"
#include "app/KaraokeDialog.h"
#include "app/KaraokeHint.h"
#include "app/MainDialog.h"
#include "app/PrefsApply.h"
#include "app/PrefsStore.h"
#include "app/QuitSignals.h"
#include "app/ShellGlobals.h"
#include "app/SettingsTrouble.h"
#include "app/ShellSettings.h"
#include "app/Shortcuts.h"
#include "app/ShellStrings.h"
#include "app/SoundDialog.h"
#include "app/SoundLoader.h"
#include "app/StartWithFile.h"
#include "app/UserMessage.h"
#include "engine/CWinClock.h"
#include "engine/MIDIPlayerEngine.h"
#include "karaoke/CWinKar.h"
#include "karaoke/KarEngine.h"
#include "output/OutputChoice.h"
#include "platform/VyrError.h"

namespace {

constexpr int32_t kPassIntervalMs = 50;

std::thread gBkgThread;
std::atomic<int64_t> gBkgPasses{0};

QIcon LoadIcon800() {
  const QPixmap picture(QStringLiteral(":/vyrplayer/800.png"));
  if (picture.isNull()) throw VyrError(kErrNilPointer);
  return QIcon(picture);
}

void BkgThreadProc(MainDialog* dlg) {
  const sched_param none{};
  pthread_setschedparam(pthread_self(), SCHED_IDLE, &none);
  while (!gEndRequested) {
    MIDIPlayer_Task();
    AdjustProgressScroll(dlg);
    ++gBkgPasses;
    // While a song runs, 20 passes a second follow its position (karaoke
    // messages wake the thread at once); with nothing playing it sleeps until
    // there is work.
    MIDIPlayer_WaitForWork(kPassIntervalMs);
  }
  gBkgThreadEnded = true;
  // Wakes the user-interface thread, which may be waiting for any event.
  QMetaObject::invokeMethod(QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
}

QString StartupFailureText(const std::exception& e) {
  if (const auto* code = dynamic_cast<const VyrError*>(&e); code && code->Code() == kErrNilPointer)
    return QStringLiteral("a window, its icon or one of its controls could not be made (error nilP).");
  return QString::fromLocal8Bit(e.what());
}

}  // namespace

void RaiseProcessPriority() { setpriority(PRIO_PROCESS, 0, -10); }

void CreateShell() {
  gEndRequested = false;
  gBkgThreadEnded = false;
  gUpdateProgress = true;

  XClock* clock = new CWinClock;
  MIDIPlayer_Initialize(&clock);

  gKaraokeDialog = new KaraokeDialog;
  gKaraokeDialog->setWindowIcon(LoadIcon800());
  gKaraokeDialog->show();
  gMainDialog = new MainDialog;
  gMainDialog->setWindowIcon(LoadIcon800());
  gMainDialog->show();
  gChannelsWindow = new ChannelsWindow;
  gChannelsWindow->setWindowIcon(LoadIcon800());
  for (QWidget* window : {static_cast<QWidget*>(gMainDialog), static_cast<QWidget*>(gKaraokeDialog),
                          static_cast<QWidget*>(gChannelsWindow)})
    InstallShortcuts(window);
  DescribeShortcuts(gMainDialog);
  InstallSoundMenu(gMainDialog);
  // The buttons follow every change of state, also those made by the engine.
  MIDIPlayer_AddListener(gMainDialog);

  QTextEdit* lyrics = gKaraokeDialog->findChild<QTextEdit*>(QStringLiteral("ctl104"));
  if (!lyrics) throw VyrError(kErrNilPointer);
  gKarDisplay = new CWinKar(lyrics);
  gKarEngine = new KarEngine;
  gKarEngine->SetDisplay(gKarDisplay);
  InstallColourChoice(gKaraokeDialog, gKarDisplay);
  InstallKaraokeHint(gKaraokeDialog);
  ApplyPrefs();
  ApplyShellSettings();
}

void InstallDevice(MIDIDevice* device, const QString& line) {
  if (gMainDialog) gMainDialog->SetLine(line);
  MIDIPlayer_SetDevice(device);
}

void StartBackgroundThread() {
  MainDialog* dlg = gMainDialog;
  if (!dlg) throw VyrError(kErrNilPointer);
  try {
    gBkgThread = std::thread(BkgThreadProc, dlg);
  } catch (const std::system_error&) {
    // Runs on without one; RunEventLoop then waits for nothing at the end.
  }
}

void RunEventLoop() {
  while (!gBkgThreadEnded && !(gEndRequested && !gBkgThread.joinable())) {
    // A background thread asleep with nothing playing must see the request.
    if (gEndRequested) MIDIPlayer_WakeBackground();
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
}

int64_t BackgroundPassCount() { return gBkgPasses; }

void ShutDownShell() {
  UpdatePrefs();
  const bool prefsStored = SaveVYRPrefs();
  if (!SaveShellSettings() || !prefsStored) TellSettingsNotStored();
  ReleaseShell();
}

void ReleaseShell() {
  // The background thread may be waiting for this thread to draw lyrics: serve
  // events until it has ended.
  gEndRequested = true;
  RunEventLoop();
  if (gBkgThread.joinable()) gBkgThread.join();
  EndSoundLoading();

  delete gKarEngine;
  gKarEngine = nullptr;
  delete gMainDialog;
  gMainDialog = nullptr;
  delete gChannelsWindow;  // it reads the engine and the song
  gChannelsWindow = nullptr;
  IndSong* lastSong = MIDIPlayer_GetSong();
  MIDIPlayer_CleanUp();
  delete lastSong;
  delete gKarDisplay;
  gKarDisplay = nullptr;
  delete gKaraokeDialog;
  gKaraokeDialog = nullptr;
}

int VyrMain(int argc, char** argv, const std::function<void()>& whenRunning) {
  LeaveAMissingJackServerMissing();
  QApplication app(argc, argv);  // takes its own options out of argc and argv
  QGuiApplication::setDesktopFileName(QStringLiteral("vyrplayer"));
  app.setQuitOnLastWindowClosed(false);  // the quit handshake decides when to end
  WatchQuitSignals();
  const std::string path = CommandLinePath(argc, argv);
  try {
    LoadVYRPrefs();
    RaiseProcessPriority();
    CreateShell();
    // The windows serve events at once; the output is installed when ready.
    LoadStoredSound();
    StartBackgroundThread();
    AdjustButtons();
  } catch (const std::exception& e) {
    TellUser(kShellTitle,
             QStringLiteral("The player cannot start: %1").arg(StartupFailureText(e)));
    ReleaseShell();
    return 1;
  }
  if (!path.empty()) StartWithFile(path.c_str());
  if (whenRunning) whenRunning();
  RunEventLoop();
  if (NoSoundAtStart()) {  // told already
    ReleaseShell();
    return 1;
  }
  ShutDownShell();
  return 0;
}
