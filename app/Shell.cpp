#include "app/Shell.h"

#include <sys/resource.h>

#include <cstdint>
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QIcon>
#include <QMenu>
#include <QMetaObject>
#include <QPixmap>
#include <QPushButton>
#include <QTextEdit>

#include "app/karaokewindow/BigScreen.h"
#include "app/sound/BreakMusicChoice.h"
#include "app/sound/BreakMusicCue.h"
#include "app/ChannelsWindow.h"
#include "app/CommandLine.h"
#include "app/karaokewindow/CountInView.h"
#include "app/karaokewindow/KaraokeColours.h"
#include "app/karaokewindow/KaraokeDialog.h"
#include "app/karaokewindow/KaraokeHint.h"
#include "app/mainwindow/MainDialog.h"
#include "app/singing/MelodyGuide.h"
#include "app/karaokewindow/NoteBars.h"
#include "app/sound/OutputLoss.h"
#include "app/mainwindow/PathLine.h"
#include "app/PlainText.h"
#include "app/mainwindow/PlayerActions.h"
#include "app/mainwindow/PrefsApply.h"
#include "app/settings/PrefsStore.h"
#include "app/queue/QueuePlayer.h"
#include "app/library/LibraryWindow.h"
#include "app/karaokewindow/LyricsEncodingMenu.h"
#include "app/queue/QueueWindow.h"
#include "app/sound/SongLevel.h"
#include "app/library/SongLibrary.h"
#include "library/LibraryPaths.h"
#include "app/QuitSignals.h"
#include "app/ShellGlobals.h"
#include "app/settings/SettingsTrouble.h"
#include "app/settings/ShellSettings.h"
#include "app/karaokewindow/SingerScreen.h"
#include "app/mainwindow/Shortcuts.h"
#include "app/library/SongMemory.h"
#include "app/ShellStrings.h"
#include "app/sound/SoundDialog.h"
#include "app/sound/SoundLoader.h"
#include "app/karaokewindow/LyricsEncodingMenu.h"
#include "app/SongViews.h"
#include "app/karaokewindow/UpNextScreen.h"
#include "app/UserMessage.h"
#include "app/singing/VoiceScoring.h"
#include "app/remote/PlayerInstance.h"
#include "app/remote/RemoteCommand.h"
#include "app/requests/RequestsOption.h"
#include "app/requests/RequestsPanel.h"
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

ShellParts gParts;

void AdjustShellButtons() { AdjustButtons(gMainDialog); }

// What the windows ask of each other and of the queue, resolved when asked:
// the windows are made one after the other and go at shutdown.
WindowActions ShellActions() {
  WindowActions actions;
  actions.openSongs = [](const QStringList& paths) {
    if (gParts.queue) gParts.queue->Open(paths);
  };
  actions.showQueue = [] {
    if (gParts.queueWindow) gParts.queueWindow->ShowInFront();
  };
  actions.showLibrary = [] {
    if (gParts.libraryWindow) gParts.libraryWindow->ShowInFront();
  };
  actions.showChannels = [] {
    if (gParts.channels) gParts.channels->ShowInFront();
  };
  actions.showSound = [] { ShowSoundDialog(gMainDialog); };
  actions.playNext = [] {
    if (gParts.queue) gParts.queue->PlayNext();
  };
  actions.playPrevious = [] {
    if (gParts.queue) gParts.queue->PlayPrevious();
  };
  actions.openPlaylist = [] {
    if (gParts.queueWindow) gParts.queueWindow->OpenPlaylistDialog();
  };
  actions.savePlaylist = [] {
    if (gParts.queueWindow) gParts.queueWindow->SavePlaylistDialog();
  };
  actions.toggleGuide = [] { ToggleGuide(gMainDialog); };
  return actions;
}

QString StartupFailureText(const std::exception& e) {
  if (const auto* code = dynamic_cast<const VyrError*>(&e); code && code->Code() == kErrNilPointer)
    return QStringLiteral("a window, its icon or one of its controls could not be made (error nilP).");
  return QString::fromLocal8Bit(e.what());
}

}  // namespace

void RaiseProcessPriority() { setpriority(PRIO_PROCESS, 0, -10); }

const ShellParts& TheShell() { return gParts; }

void CreateShell() {
  gEndRequested = false;
  gBkgThreadEnded = false;
  gUpdateProgress = true;

  gSession = new PlayerSession;  // the engine on the system clock
  StartLoudnessMatching(gSession);

  const WindowActions actions = ShellActions();
  gKaraokeDialog = new KaraokeDialog(actions);
  gKaraokeDialog->setWindowIcon(LoadIcon800());
  gKaraokeDialog->show();
  gMainDialog = new MainDialog(actions);
  gMainDialog->setWindowIcon(LoadIcon800());
  gMainDialog->show();
  gParts.channels = new ChannelsWindow;
  gParts.channels->setWindowIcon(LoadIcon800());
  gParts.queue = new QueuePlayer(gMainDialog);
  gParts.queueWindow = new QueueWindow(gParts.queue);
  gParts.queueWindow->setWindowIcon(LoadIcon800());
  gParts.queueWindow->PlaceClearOf({gMainDialog, gKaraokeDialog});
  gBreakMusic = std::make_unique<BreakMusic>();
  gBreakMusic->SetPlaylist(QFile::encodeName(StoredBreakPlaylist()).toStdString());
  gBreakCue = std::make_unique<BreakMusicCue>(*gParts.queue, *gSession, *gBreakMusic);
  gParts.queueWindow->AddPlaylistControl(MakeBreakMusicButton(gParts.queueWindow, *gBreakMusic));
  KeepLyricsInFront(gMainDialog);
  gParts.library = new SongLibrary(DefaultLibraryPath());
  RememberSongsIn(gParts.library, gMainDialog);
  MoveEncodingChoicesToLibrary();
  gParts.queue->UseHistory(gParts.library->Db());
  gParts.libraryWindow = new LibraryWindow(gParts.library, gParts.queue);
  gParts.libraryWindow->setWindowIcon(LoadIcon800());
  for (QWidget* window : {static_cast<QWidget*>(gMainDialog), static_cast<QWidget*>(gKaraokeDialog),
                          static_cast<QWidget*>(gParts.channels), static_cast<QWidget*>(gParts.queueWindow),
                          static_cast<QWidget*>(gParts.libraryWindow)})
    InstallShortcuts(window, actions);
  DescribeShortcuts(gMainDialog);
  InstallSoundMenu(gMainDialog);
  ShowSoundIn([] { return gMainDialog ? dynamic_cast<PathLine*>(gMainDialog->Control(MainControl::kLine)) : nullptr; },
              AdjustShellButtons);
  // The buttons follow every change of state, also those made by the engine.
  gSession->AddListener(gMainDialog);
  // The queue plays on at each song's end, and hears the stops it did not make.
  gSession->AddStopListener(gParts.queue->StopListener());
  FollowEachActionWith(AdjustShellButtons);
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
      .buttons = AdjustShellButtons,
      .times = [] { if (gMainDialog) gMainDialog->RefreshProgress(); },
      .songTexts = [] { if (gParts.channels) gParts.channels->ShowSongTextsAnew(); },
  });
  OnEncodingChosen(ShowSongTitlesAnew);

  QTextEdit* lyrics = gKaraokeDialog->findChild<QTextEdit*>(QStringLiteral("ctl104"));
  if (!lyrics) throw VyrError(kErrNilPointer);
  gKarDisplay = new CWinKar(lyrics);
  gSession->StartKaraoke(gKarDisplay);
  InstallColourChoice(gKaraokeDialog, gKarDisplay);
  gKaraokeDialog->addAction(gKaraokeDialog->NoteBarsStrip()->MenuEntry());
  // In the lyrics' menu and the main window's: the host is at either.
  QAction* lyricsScreen = MakeLyricsScreenMenu(gKaraokeDialog)->menuAction();
  gKaraokeDialog->addAction(lyricsScreen);
  gMainDialog->addAction(lyricsScreen);
  gKaraokeDialog->addAction(InstallVoiceScoring(gKaraokeDialog));
  PlayerSession* session = gSession;
  auto* countIn = new CountInView(lyrics, gKarDisplay,
                                  {[session] { return session->SongTimeNowUs() * 1000; },
                                   [session] { return session->TempoScale(); }});
  OnMelodyFound([countIn, session] {
    ScoreNewSong();
    if (gKaraokeDialog) gKaraokeDialog->NoteBarsStrip()->SongChanged();
    countIn->SongChanged(session->Karaoke()->GetCountIns());
  });
  InstallKaraokeHint(gKaraokeDialog);
  SongLibrary* library = gParts.library;
  CWinKar* display = gKarDisplay;
  gParts.requests = new requests::RequestsPanel({
      .queue = *gParts.queue,
      .session = session,
      .library = [library] { return library->Db(); },
      .lyricLine = [display] { return display->SungLine(); },
  });
  gParts.queueWindow->AddPanel(gParts.requests);
  auto* upNext = new UpNextScreen(gKaraokeDialog, {
      .queue = gParts.queue,
      .colours = [] { return gKarDisplay ? gKarDisplay->Colours() : kKarColourSchemes[0]; },
      .songScore = []() -> std::optional<int> {
        const std::optional<SongScore> score = VoiceScoreNow();
        return score ? std::optional<int>(score->score) : std::nullopt;
      },
      .requestPage = [panel = QPointer(gParts.requests)] { return panel ? panel->PageAddress() : QString(); },
  });
  upNext->TakeEnterIn(gMainDialog);
  ApplyPrefs(gMainDialog);
  ApplyShellSettings(gParts.channels, gMainDialog);
  // Songs added, changed or removed while the player was not running, and
  // while it runs.
  gParts.library->Rescan();
  gParts.library->WatchFolders();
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
  QueuePlayer* queue = gParts.queue;
  if (!queue) return;
  // Songs given play in place of the stored queue's current one, which is
  // otherwise made ready to play.
  queue->Restore(songs.empty());
  QStringList paths;
  for (const std::string& song : songs) paths.push_back(QFile::decodeName(song.c_str()));
  queue->Open(paths);
  // The windows are served meanwhile; the program runs on once the first song is in.
  while (queue->Loading() && !gEndRequested) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void ShutDownShell() {
  UpdatePrefs();
  const bool prefsStored = SaveVYRPrefs();
  const bool queueStored = !gParts.queue || gParts.queue->Save();
  if (!SaveShellSettings(gParts.channels) || !prefsStored || !queueStored) TellSettingsNotStored();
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
      delete gParts.libraryWindow;
      gParts.libraryWindow = nullptr;
      gParts.requests = nullptr;  // the Queue window's, closed with it
      delete gParts.queueWindow;
      gParts.queueWindow = nullptr;
      gBreakCue.reset();
      gBreakMusic.reset();
      delete gParts.queue;
      gParts.queue = nullptr;
      delete gMainDialog;
      gMainDialog = nullptr;
      delete gParts.channels;  // it reads the engine and the song
      gParts.channels = nullptr;
    });
    delete gSession;
    gSession = nullptr;
  }
  StopLoudnessMatching();
  RememberSongsIn(nullptr, nullptr);
  // Its scan is cancelled and waited for.
  delete gParts.library;
  gParts.library = nullptr;
  delete gKarDisplay;
  gKarDisplay = nullptr;
  delete gKaraokeDialog;
  gKaraokeDialog = nullptr;
}

int VyrMain(int argc, char** argv, const std::function<void()>& whenRunning) {
  const requests::RequestsOption requestsOption = requests::TakeRequestsOption(argc, argv);
  if (!requestsOption.usage.isEmpty()) {
    std::fprintf(stderr, "vyrplayer: %s\n", requestsOption.usage.toLocal8Bit().constData());
    return 2;
  }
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
    AdjustShellButtons();
  } catch (const std::exception& e) {
    TellUser(kShellTitle,
             QStringLiteral("The player cannot start: %1").arg(StartupFailureText(e)));
    ReleaseShell();
    return 1;
  }
  OpenStartupSongs(songs);
  if (enqueue) gParts.queue->Enqueue(call.paths, call.singer);
  // Songs handed over wait until the stored queue is back and this start's own are in.
  instance.Serve(*gParts.queue, *gSession);
  if (requestsOption.port) {
    // Said on the terminal too: a script that started the page acts as the host with the PIN.
    if (gParts.requests->Start(*requestsOption.port))
      std::printf("vyrplayer: %s, %s\n", gParts.requests->AddressLabel()->text().toLocal8Bit().constData(),
                  gParts.requests->PinLabel()->text().toLocal8Bit().constData());
    else
      std::fprintf(stderr, "vyrplayer: %s\n", gParts.requests->AddressLabel()->text().toLocal8Bit().constData());
    std::fflush(stdout);
  } else if (requests::StoredRequestsOn()) {
    gParts.requests->Start();
  }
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
