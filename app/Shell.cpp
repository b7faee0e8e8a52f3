#include "app/Shell.h"

#include <sys/resource.h>

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QMetaObject>
#include <QPixmap>
#include <QPushButton>
#include <QTextEdit>

#include "app/BreakMusicChoice.h"
#include "app/BreakMusicCue.h"
#include "app/ChannelsWindow.h"
#include "app/CommandLine.h"
#include "app/KaraokeColours.h"
#include "app/KaraokeDialog.h"
#include "app/KaraokeHint.h"
#include "app/MainDialog.h"
#include "app/MelodyGuide.h"
#include "app/NoteBars.h"
#include "app/OutputLoss.h"
#include "app/PathLine.h"
#include "app/PlainText.h"
#include "app/PlayerActions.h"
#include "app/PrefsApply.h"
#include "app/settings/PrefsStore.h"
#include "app/QueuePlayer.h"
#include "app/LibraryWindow.h"
#include "app/LyricsEncodingMenu.h"
#include "app/QueueWindow.h"
#include "app/SongLevel.h"
#include "app/SongLibrary.h"
#include "library/LibraryPaths.h"
#include "app/QuitSignals.h"
#include "app/ShellGlobals.h"
#include "app/settings/SettingsTrouble.h"
#include "app/settings/ShellSettings.h"
#include "app/SingerScreen.h"
#include "app/Shortcuts.h"
#include "app/ShellStrings.h"
#include "app/SoundDialog.h"
#include "app/SoundLoader.h"
#include "app/LyricsEncodingMenu.h"
#include "app/StartWithFile.h"
#include "app/UserMessage.h"
#include "app/VoiceScoring.h"
#include "app/remote/PlayerInstance.h"
#include "app/remote/RemoteCommand.h"
#include "breakmusic/BreakMusic.h"
#include "engine/MIDIPlayerEngine.h"
#include "karaoke/CWinKar.h"
#include "output/OutputChoice.h"
#include "output/QuietSoundLibraries.h"
#include "platform/VyrError.h"
#include "session/PlayerSession.h"

namespace {

// While a song runs, 20 passes a second follow its position.
constexpr int32_t kPassIntervalMs = 50;

// The break music and what cues it; made with the queue, gone before it.
std::unique_ptr<BreakMusic> gBreakMusic;
std::unique_ptr<BreakMusicCue> gBreakCue;

QIcon LoadIcon800() {
  const QPixmap picture(QStringLiteral(":/vyrplayer/800.png"));
  if (picture.isNull()) throw VyrError(kErrNilPointer);
  return QIcon(picture);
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

  gSession = new PlayerSession;  // the engine on the system clock
  StartLoudnessMatching(gSession);

  gKaraokeDialog = new KaraokeDialog;
  gKaraokeDialog->setWindowIcon(LoadIcon800());
  gKaraokeDialog->show();
  gMainDialog = new MainDialog;
  gMainDialog->setWindowIcon(LoadIcon800());
  gMainDialog->show();
  gChannelsWindow = new ChannelsWindow;
  gChannelsWindow->setWindowIcon(LoadIcon800());
  gQueuePlayer = new QueuePlayer(gMainDialog);
  gQueueWindow = new QueueWindow(gQueuePlayer);
  gQueueWindow->setWindowIcon(LoadIcon800());
  gQueueWindow->PlaceClearOf({gMainDialog, gKaraokeDialog});
  gBreakMusic = std::make_unique<BreakMusic>();
  gBreakMusic->SetPlaylist(QFile::encodeName(StoredBreakPlaylist()).toStdString());
  gBreakCue = std::make_unique<BreakMusicCue>(*gQueuePlayer, *gSession, *gBreakMusic);
  gQueueWindow->AddPlaylistControl(MakeBreakMusicButton(gQueueWindow, *gBreakMusic));
  KeepLyricsInFront();
  gSongLibrary = new SongLibrary(DefaultLibraryPath());
  MoveEncodingChoicesToLibrary();
  gLibraryWindow = new LibraryWindow(gSongLibrary, gQueuePlayer);
  gLibraryWindow->setWindowIcon(LoadIcon800());
  for (QWidget* window : {static_cast<QWidget*>(gMainDialog), static_cast<QWidget*>(gKaraokeDialog),
                          static_cast<QWidget*>(gChannelsWindow), static_cast<QWidget*>(gQueueWindow),
                          static_cast<QWidget*>(gLibraryWindow)})
    InstallShortcuts(window);
  DescribeShortcuts(gMainDialog);
  InstallSoundMenu(gMainDialog);
  ShowSoundIn([] { return gMainDialog ? dynamic_cast<PathLine*>(gMainDialog->Control(MainControl::kLine)) : nullptr; },
              AdjustButtons);
  // The buttons follow every change of state, also those made by the engine.
  MIDIPlayer_AddListener(gMainDialog);
  // The queue hears the stops it did not make.
  MIDIPlayer_AddListener(gQueuePlayer->EngineListener());
  FollowEachActionWith(AdjustButtons);
  ShowOutputLineWith([](const QString& line) {
    if (gMainDialog) gMainDialog->SetLine(line);
  });
  ShowOpenedSongsIn({
      .path = [](const QString& path) { if (gMainDialog) gMainDialog->SetSongPath(path); },
      .karaokeTitle =
          [](const QString& title) {
            if (gKaraokeDialog) gKaraokeDialog->setWindowTitle(PlainWindowTitle(title));
          },
      .songTitle = [](const QString& title) { if (gMainDialog) gMainDialog->SetSongTitle(title); },
      .buttons = AdjustButtons,
      .times = [] { if (gMainDialog) gMainDialog->RefreshProgress(); },
      .songTexts = [] { if (gChannelsWindow) gChannelsWindow->ShowSongTextsAnew(); },
  });
  OnEncodingChosen(ShowSongTitlesAnew);

  QTextEdit* lyrics = gKaraokeDialog->findChild<QTextEdit*>(QStringLiteral("ctl104"));
  if (!lyrics) throw VyrError(kErrNilPointer);
  gKarDisplay = new CWinKar(lyrics);
  gSession->StartKaraoke(gKarDisplay);
  InstallColourChoice(gKaraokeDialog, gKarDisplay);
  gKaraokeDialog->addAction(gKaraokeDialog->NoteBarsStrip()->MenuEntry());
  gKaraokeDialog->addAction(InstallVoiceScoring(gKaraokeDialog));
  OnMelodyFound([] {
    ScoreNewSong();
    if (gKaraokeDialog) gKaraokeDialog->NoteBarsStrip()->SongChanged();
  });
  InstallKaraokeHint(gKaraokeDialog);
  ApplyPrefs(gMainDialog);
  ApplyShellSettings();
  // Songs added, changed or removed while the player was not running, and
  // while it runs.
  gSongLibrary->Rescan();
  gSongLibrary->WatchFolders();
}

void InstallDevice(MIDIDevice* device, const QString& line) {
  if (gMainDialog) gMainDialog->SetLine(line);
  gSession->InstallOutput(device);
}


void StartBackgroundThread() {
  MainDialog* dlg = gMainDialog;
  if (!dlg) throw VyrError(kErrNilPointer);
  BackgroundLoop loop;
  loop.passWaitMs = kPassIntervalMs;
  loop.idlePriority = true;
  loop.afterPass = [dlg] { AdjustProgressScroll(dlg); };
  // The queue plays on at each song's end: the next song is read and opened
  // from the user-interface thread.
  if (gQueuePlayer) loop.songEnded = gQueuePlayer->SongEndedHook();
  loop.ended = [] {
    gBkgThreadEnded = true;
    // Wakes the user-interface thread, which may be waiting for any event.
    QMetaObject::invokeMethod(QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
  };
  // Without one the player runs on; RunEventLoop then waits for nothing at the end.
  gSession->StartBackground(std::move(loop));
}

void RunEventLoop() {
  while (!gBkgThreadEnded && !(gEndRequested && !(gSession && gSession->HasBackground()))) {
    // A background thread asleep with nothing playing must see the request.
    if (gEndRequested) gSession->RequestEnd();
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
}

int64_t BackgroundPassCount() { return gSession ? gSession->BackgroundPasses() : 0; }

void OpenStartupSongs(const std::vector<std::string>& songs) {
  if (!gQueuePlayer) return;
  // Songs given play in place of the stored queue's current one, which is
  // otherwise made ready to play.
  gQueuePlayer->Restore(songs.empty());
  QStringList paths;
  for (const std::string& song : songs) paths.push_back(QFile::decodeName(song.c_str()));
  gQueuePlayer->Open(paths);
  // The windows are served meanwhile; the program runs on once the first song is in.
  while (gQueuePlayer->Loading() && !gEndRequested) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void ShutDownShell() {
  UpdatePrefs();
  const bool prefsStored = SaveVYRPrefs();
  const bool queueStored = !gQueuePlayer || gQueuePlayer->Save();
  if (!SaveShellSettings() || !prefsStored || !queueStored) TellSettingsNotStored();
  ReleaseShell();
}

void ReleaseShell() {
  // The background thread may be waiting for this thread to draw lyrics: serve
  // events until it has ended.
  gEndRequested = true;
  RunEventLoop();
  EndSoundLoading();
  if (gSession) {
    gSession->Close([] {
      // The queue's listener goes once no broadcast can reach it; its reading threads end first.
      delete gLibraryWindow;
      gLibraryWindow = nullptr;
      delete gQueueWindow;
      gQueueWindow = nullptr;
      gBreakCue.reset();
      gBreakMusic.reset();
      delete gQueuePlayer;
      gQueuePlayer = nullptr;
      delete gMainDialog;
      gMainDialog = nullptr;
      delete gChannelsWindow;  // it reads the engine and the song
      gChannelsWindow = nullptr;
    });
    delete gSession;
    gSession = nullptr;
  }
  StopLoudnessMatching();
  // Its scan is cancelled and waited for.
  delete gSongLibrary;
  gSongLibrary = nullptr;
  delete gKarDisplay;
  gKarDisplay = nullptr;
  delete gKaraokeDialog;
  gKaraokeDialog = nullptr;
}

int VyrMain(int argc, char** argv, const std::function<void()>& whenRunning) {
  // A command for the running player needs no display: it is sent before the toolkit starts.
  const remote::RemoteCall call = remote::ParseRemoteCall(argc, argv);
  if (const std::optional<int> status = remote::RunRemoteCall(call)) return *status;
  const bool enqueue = call.kind == remote::RemoteCall::Kind::kEnqueue;
  LeaveAMissingJackServerMissing();
  QuietSoundLibraries();
  QApplication app(argc, argv);  // takes its own options out of argc and argv
  QGuiApplication::setDesktopFileName(QStringLiteral("vyrplayer"));
  app.setQuitOnLastWindowClosed(false);  // the quit handshake decides when to end
  const std::vector<std::string> songs = enqueue ? std::vector<std::string>{} : CommandLineSongs(argc, argv);
  QStringList given;
  for (const std::string& song : songs) given.push_back(QFileInfo(QFile::decodeName(song.c_str())).absoluteFilePath());
  // --enqueue started this player when none ran: one started meanwhile gets the songs the same way.
  remote::PlayerInstance instance(enqueue ? remote::Request{remote::Command::kEnqueue, call.paths, call.singer}
                                          : remote::Request{remote::Command::kOpen, given, {}});
  if (instance.HandedOver()) return instance.ExitCode();
  WatchQuitSignals();
  SetDamagedSettingsAside();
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
  OpenStartupSongs(songs);
  if (enqueue) gQueuePlayer->Enqueue(call.paths, call.singer);
  // Songs handed over wait until the stored queue is back and this start's own are in.
  instance.Serve(*gQueuePlayer, *gSession);
  if (whenRunning) whenRunning();
  RunEventLoop();
  instance.StopServing();  // before the queue and the session go
  if (NoSoundAtStart()) {  // told already
    ReleaseShell();
    return 1;
  }
  ShutDownShell();
  return 0;
}
