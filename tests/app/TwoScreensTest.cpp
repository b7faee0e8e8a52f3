// The host on a laptop, the singers before a television: two screens side by
// side (offscreen, 1280×720 each), the karaoke window full screen on the
// second. Dialogs, messages and the host's windows open on the main window's
// screen, and the lyrics stay alone on theirs.
#include <cstdio>
#include <string>

#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>

#include "app/KaraokeFullScreen.h"
#include "app/QueueWindow.h"
#include "app/SingerScreen.h"
#include "tests/app/KeyPress.h"
#include "tests/app/OffscreenScreens.h"
#include "tests/app/ShellFixture.h"

using namespace shelltest;

namespace {

constexpr QRect kHostScreen(0, 0, 1280, 720);
constexpr QRect kSingersScreen(1280, 0, 1280, 720);

// The offscreen platform's two screens, set before the application exists.
const bool kScreensSet = UseOffscreenScreens({{"laptop", kHostScreen}, {"television", kSingersScreen}});

class TwoScreensTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    ASSERT_TRUE(kScreensSet) << "a platform other than offscreen was asked for";
    ASSERT_EQ(QGuiApplication::screens().size(), 2);
    ASSERT_TRUE(kHostScreen.contains(gMainDialog->frameGeometry()));
    // The host has put the karaoke window on the television.
    gKaraokeDialog->move(kSingersScreen.topLeft() + QPoint(100, 100));
    ASSERT_TRUE(ServeUntil([] { return gKaraokeDialog->screen()->geometry() == kSingersScreen; }));
    SetKaraokeFullScreen(true);
    ASSERT_TRUE(ServeUntil([] { return gKaraokeDialog->geometry() == kSingersScreen; }))
        << gKaraokeDialog->geometry().x() << "," << gKaraokeDialog->geometry().width();
  }

  /// The windows shown over the singers' screen, by title; empty when none.
  static std::string OverTheLyrics() {
    std::string over;
    for (const QWidget* w : QApplication::topLevelWidgets())
      if (w != gKaraokeDialog && w->isVisible() && w->frameGeometry().intersects(kSingersScreen))
        over += w->windowTitle().toStdString() + "; ";
    return over;
  }
};

}  // namespace

TEST_F(TwoScreensTest, DialogsMessagesAndTheHostsWindowsOpenOnTheMainWindowsScreen) {
  EXPECT_EQ(DialogOwner(), gMainDialog);

  QRect open;
  AnswerModal<QFileDialog>([&](QFileDialog* dialog) {
    open = dialog->frameGeometry();
    dialog->reject();
  });
  Press(gKaraokeDialog, Qt::Key_O, Qt::ControlModifier);  // the host reaches over to the singers' keyboard
  EXPECT_TRUE(kHostScreen.contains(open)) << "the Open dialog at " << open.x() << "," << open.y();

  const UserMessageSink collector = SetUserMessageSink({});
  QRect message;
  AnswerModal<QMessageBox>([&](QMessageBox* box) {
    message = box->frameGeometry();
    box->accept();
  });
  gKaraokeDialog->activateWindow();
  ASSERT_TRUE(ServeUntil([] { return QApplication::activeWindow() == gKaraokeDialog; }));
  TellUser(QStringLiteral("Test"), QStringLiteral("A message for the host."));
  SetUserMessageSink(collector);
  EXPECT_TRUE(kHostScreen.contains(message)) << "the message at " << message.x() << "," << message.y();

  Press(gKaraokeDialog, Qt::Key_D, Qt::ControlModifier);
  const QWidget* sound = gMainDialog->findChild<QWidget*>(QStringLiteral("soundDialog"));
  ASSERT_NE(sound, nullptr);
  ASSERT_TRUE(ServeUntil([&] { return sound->isVisible(); }));
  EXPECT_TRUE(kHostScreen.contains(sound->frameGeometry()));

  Press(gKaraokeDialog, Qt::Key_Q);
  ASSERT_TRUE(ServeUntil([] { return gQueueWindow->isVisible(); }));
  EXPECT_TRUE(kHostScreen.contains(gQueueWindow->frameGeometry()));

  EXPECT_EQ(OverTheLyrics(), "");
  EXPECT_TRUE(KaraokeFullScreen());
  EXPECT_EQ(gKaraokeDialog->geometry(), kSingersScreen);
}
