// The host on a laptop, the singers before a television: two screens side by
// side (offscreen, 1280×720 each), the karaoke window full screen on the
// second. Dialogs, messages and the host's windows open on the main window's
// screen, and the lyrics stay alone on theirs.
#include <cstdio>
#include <string>

#include <QFileDialog>
#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>

#include "app/karaokewindow/BigScreen.h"
#include "app/karaokewindow/KaraokeFullScreen.h"
#include "app/library/LibraryWindow.h"
#include "app/mainwindow/MainDialog.h"
#include "app/WindowFrame.h"
#include "app/queue/QueueWindow.h"
#include "app/karaokewindow/SingerScreen.h"
#include "tests/app/KeyPress.h"
#include "tests/app/OffscreenScreens.h"
#include "tests/app/ShellFixture.h"

using namespace shelltest;

namespace {

// The two screens touch without overlapping: this one's last column is x 1279 and the next begins
// at x 1280. A frame straddling that edge therefore fails contains() on the host's screen and
// passes intersects() on the singers', so the tests catch a window that is only partly across.
constexpr QRect kHostScreen(0, 0, 1280, 720);
constexpr QRect kSingersScreen(1280, 0, 1280, 720);

// The offscreen platform's two screens, set before the application exists.
const bool kScreensSet = UseOffscreenScreens({{"laptop", kHostScreen}, {"television", kSingersScreen}});

/// The windows shown over the singers' screen, by title; empty when none.
std::string OverTheLyrics() {
  // Frames are compared, borders included, so a title bar reaching over the edge counts. The
  // karaoke window itself is left out, as it belongs there, and so are hidden windows. Returning
  // titles rather than a bool lets a failed comparison with "" name the culprits.
  std::string over;
  for (const QWidget* w : QApplication::topLevelWidgets())
    if (w != gKaraokeDialog && w->isVisible() && w->frameGeometry().intersects(kSingersScreen))
      over += w->windowTitle().toStdString() + "; ";
  return over;
}

// Starts each test with the main window wholly on the laptop and the lyrics full screen on the
// television.
class TwoScreensTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    ASSERT_TRUE(kScreensSet) << "a platform other than offscreen was asked for";
    ASSERT_EQ(QGuiApplication::screens().size(), 2);
    ASSERT_TRUE(kHostScreen.contains(gMainDialog->frameGeometry()));
    // The host has put the karaoke window on the television.
    gKaraokeDialog->move(kSingersScreen.topLeft() + QPoint(100, 100));
    // The move has to take effect before full screen is asked for: with no screen chosen, full
    // screen stays on the screen the window is on.
    ASSERT_TRUE(ServeUntil([] { return gKaraokeDialog->screen()->geometry() == kSingersScreen; }));
    SetKaraokeFullScreen(true);
    ASSERT_TRUE(ServeUntil([] { return gKaraokeDialog->geometry() == kSingersScreen; }))
        << gKaraokeDialog->geometry().x() << "," << gKaraokeDialog->geometry().width();
  }
};

}  // namespace

TEST_F(TwoScreensTest, DialogsMessagesAndTheHostsWindowsOpenOnTheMainWindowsScreen) {
  EXPECT_EQ(DialogOwner(), gMainDialog);

  QRect open;
  // The answer is set up before the key press because a modal dialog holds up its caller until it
  // is closed. The frame is read while the dialog is still open. Should no dialog appear, the
  // rectangle stays null, which contains() rejects, so the check below fails.
  AnswerModal<QFileDialog>([&](QFileDialog* dialog) {
    open = dialog->frameGeometry();
    dialog->reject();
  });
  Press(gKaraokeDialog, Qt::Key_O, Qt::ControlModifier);  // the host reaches over to the singers' keyboard
  EXPECT_TRUE(kHostScreen.contains(open)) << "the Open dialog at " << open.x() << "," << open.y();

  // With the fixture's collecting sink swapped for an empty one, TellUser puts up a real message
  // box whose place can be measured. The collector is put back right after, so later messages are
  // gathered again.
  const UserMessageSink collector = SetUserMessageSink({});
  QRect message;
  AnswerModal<QMessageBox>([&](QMessageBox* box) {
    message = box->frameGeometry();
    box->accept();
  });
  // The karaoke window is made the active one first, so the message has to open on the host's
  // screen even though the singers' window has the focus.
  gKaraokeDialog->activateWindow();
  ASSERT_TRUE(ServeUntil([] { return QApplication::activeWindow() == gKaraokeDialog; }));
  TellUser(QStringLiteral("Test"), QStringLiteral("A message for the host."));
  SetUserMessageSink(collector);
  EXPECT_TRUE(kHostScreen.contains(message)) << "the message at " << message.x() << "," << message.y();

  Press(gKaraokeDialog, Qt::Key_D, Qt::ControlModifier);
  const QWidget* sound = gMainDialog->findChild<QWidget*>(QStringLiteral("soundDialog"));
  ASSERT_NE(sound, nullptr);
  // Unlike the two modal dialogs above, this window stays open, so its place is read once it is
  // visible.
  ASSERT_TRUE(ServeUntil([&] { return sound->isVisible(); }));
  EXPECT_TRUE(kHostScreen.contains(sound->frameGeometry()));

  Press(gKaraokeDialog, Qt::Key_Q);
  ASSERT_TRUE(ServeUntil([] { return TheShell().queueWindow->isVisible(); }));
  EXPECT_TRUE(kHostScreen.contains(TheShell().queueWindow->frameGeometry()));

  // The sound dialog and the queue window are still open here, so this covers them together, and
  // the checks after it show that opening them did not take the lyrics out of full screen.
  EXPECT_EQ(OverTheLyrics(), "");
  EXPECT_TRUE(KaraokeFullScreen());
  EXPECT_EQ(gKaraokeDialog->geometry(), kSingersScreen);
}

namespace {

// The two screens with the karaoke window as a window on the laptop, no screen chosen.
class BigScreenTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    ASSERT_TRUE(kScreensSet) << "a platform other than offscreen was asked for";
    ASSERT_EQ(QGuiApplication::screens().size(), 2);
    // A stored choice would override the window's own screen, so it is cleared before each test
    // and again in TearDown.
    StoreLyricsScreen({});
    PutKaraokeWindowOn(kHostScreen);
  }
  void TearDown() override {
    StoreLyricsScreen({});
    ShellTest::TearDown();
  }

  // Full screen is left before moving, and each step is waited for. A failed ASSERT here returns
  // from this helper only; the calling test is marked failed but runs on.
  static void PutKaraokeWindowOn(const QRect& screen) {
    SetKaraokeFullScreen(false);
    ASSERT_TRUE(ServeUntil([] { return !gKaraokeDialog->isFullScreen(); }));
    gKaraokeDialog->move(screen.topLeft() + QPoint(100, 100));
    ASSERT_TRUE(ServeUntil([&] { return gKaraokeDialog->screen()->geometry() == screen; }));
  }
  // Both the full screen state and the exact geometry must hold, so a window still on its way, or
  // full screen on the other screen, does not pass.
  static bool FullScreenOn(const QRect& screen) {
    return ServeUntil([&] { return KaraokeFullScreen() && gKaraokeDialog->geometry() == screen; });
  }
  /// The entry of a screen in a "Full screen on" menu, listed as it opens.
  static QAction* EntryFor(QMenu* menu, const char* screen) {
    // Passing on a null menu lets a caller whose submenu was not found fail on its own ASSERT
    // instead of crashing.
    if (!menu) return nullptr;
    // Emitting the signal by hand brings the entries up to date without showing the menu.
    emit menu->aboutToShow();
    for (QAction* a : menu->actions())
      if (a->data().toString() == QLatin1String(screen)) return a;
    return nullptr;
  }
  static QMenu* LyricsMenu() {
    for (QAction* a : gKaraokeDialog->actions())
      if (a->menu() && a->menu()->objectName() == "lyricsScreenMenu") return a->menu();
    return nullptr;
  }
};

}  // namespace

TEST_F(BigScreenTest, TheLyricsGoFullScreenOnTheScreenChosenInEitherMenuAndTheHostsWindowsStay) {
  QMenu* lyrics = LyricsMenu();
  ASSERT_TRUE(lyrics);
  EXPECT_EQ(lyrics->title(), "Full screen on");
  ASSERT_EQ(lyrics->actions().size(), 2);
  QAction* television = EntryFor(lyrics, "television");
  ASSERT_TRUE(television);
  EXPECT_EQ(television->text(), QString::fromUtf8("television (1280\u00D7720)"));
  EXPECT_FALSE(television->isChecked());
  television->trigger();
  ASSERT_TRUE(FullScreenOn(kSingersScreen));
  EXPECT_EQ(StoredLyricsScreen(), "television");
  // The entry is looked up again rather than reusing the earlier pointer, since the menu is listed
  // anew as it opens.
  EXPECT_TRUE(EntryFor(lyrics, "television")->isChecked());

  Press(gMainDialog, Qt::Key_Q);
  Press(gMainDialog, Qt::Key_L);
  ASSERT_TRUE(ServeUntil([] { return TheShell().queueWindow->isVisible() && TheShell().libraryWindow->isVisible(); }));
  for (const QWidget* host : {static_cast<QWidget*>(gMainDialog), static_cast<QWidget*>(TheShell().queueWindow),
                              static_cast<QWidget*>(TheShell().libraryWindow)})
    EXPECT_TRUE(kHostScreen.contains(FrameOnScreen(host))) << host->windowTitle().toStdString();
  EXPECT_EQ(OverTheLyrics(), "");

  // The main window's menu (the Open button's) moves them to the laptop.
  emit Button(MainControl::kOpen)->customContextMenuRequested(QPoint(1, 1));
  // The menu is a child of the button once the context menu request has been handled. Triggering
  // an entry from code does not close it, hence the close() below.
  QMenu* menu = Button(MainControl::kOpen)->findChild<QMenu*>();
  ASSERT_TRUE(menu);
  QMenu* screens = nullptr;
  for (QAction* a : menu->actions())
    if (a->menu() && a->menu()->title() == "Full screen on") screens = a->menu();
  QAction* laptop = EntryFor(screens, "laptop");
  ASSERT_TRUE(laptop);
  laptop->trigger();
  menu->close();
  EXPECT_TRUE(FullScreenOn(kHostScreen));
  EXPECT_EQ(StoredLyricsScreen(), "laptop");
}

TEST_F(BigScreenTest, FullScreenGoesToTheChosenScreenWhileItIsThereElseStaysOnItsOwn) {
  struct Case {
    const char* chosen;
    QRect windowOn;
    QRect fullScreenOn;
  };
  // For example, in the second case the window is moved to x 1380 on the television, "laptop" is
  // stored, and F11 must bring it to x 0. An absent or empty choice leaves it on the screen it was
  // on.
  const Case cases[] = {
      {"television", kHostScreen, kSingersScreen},
      {"laptop", kSingersScreen, kHostScreen},
      {"television", kSingersScreen, kSingersScreen},
      {"projector", kHostScreen, kHostScreen},  // a screen no longer there
      {"projector", kSingersScreen, kSingersScreen},
      {"", kSingersScreen, kSingersScreen},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("chosen \"") + c.chosen + "\", window at x " + std::to_string(c.windowOn.x()));
    // Each case ends in full screen, so this also turns the window back into an ordinary one
    // before the next F11.
    PutKaraokeWindowOn(c.windowOn);
    StoreLyricsScreen(QString::fromLatin1(c.chosen));
    Press(gKaraokeDialog, Qt::Key_F11);
    EXPECT_TRUE(FullScreenOn(c.fullScreenOn)) << gKaraokeDialog->geometry().x();
    EXPECT_TRUE(kHostScreen.contains(FrameOnScreen(gMainDialog)));
  }
}

TEST_F(BigScreenTest, TheChosenScreenIsKeptAcrossARestart) {
  EntryFor(LyricsMenu(), "television")->trigger();
  ASSERT_TRUE(FullScreenOn(kSingersScreen));
  // The windows are reached through the globals after the restart, as pointers taken before it
  // would belong to the stopped shell.
  StopShell();
  StartShell();
  EXPECT_TRUE(FullScreenOn(kSingersScreen)) << "full screen is kept, on its screen";
  EXPECT_TRUE(kHostScreen.contains(FrameOnScreen(gMainDialog)));
  // Brought back to the laptop as a window, F11 puts it on the television again.
  PutKaraokeWindowOn(kHostScreen);
  // Nothing has been chosen since the restart and the window is on the laptop, so only the stored
  // choice can send it to the television.
  Press(gKaraokeDialog, Qt::Key_F11);
  EXPECT_TRUE(FullScreenOn(kSingersScreen));
}
