// The player's windows on a real X server with a window manager (Xvfb and
// openbox), built in this process as start-up builds them: where a window
// first appears and what a failed opening leaves, read back from the server.
#include <stdlib.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QRect>
#include <QWindow>

#include "app/ChannelsWindow.h"
#include "app/karaokewindow/KaraokeFullScreen.h"
#include "app/mainwindow/PlayerActions.h"
#include "app/queue/QueueWindow.h"
#include "app/mainwindow/RecentSongs.h"
#include "app/WindowFrame.h"
#include "tests/app/KeyPress.h"
#include "tests/app/ShellFixture.h"
#include "tests/e2e/XvfbDisplay.h"

using namespace shelltest;

namespace {

// The screen of a small laptop or a television: room for the main window and
// the karaoke window, little for a third one.
constexpr QRect kScreen(0, 0, 1280, 720);

/// One X server with openbox for this process, started before the
/// application connects to it (it stays connected until the process ends);
/// nil, with the reason, when there is none.
XvfbDisplay* Desktop(std::string* why) {
  static std::string failure;
  static XvfbDisplay* desktop = [] {
    auto* x = new XvfbDisplay;  // ended with the process (its children die with it)
    if (!x->Start(PrivateDir() + "/xvfb.log", &failure, kScreen.size()) ||
        !x->StartWindowManager(PrivateDir() + "/openbox.log", &failure)) {
      delete x;
      return static_cast<XvfbDisplay*>(nullptr);
    }
    setenv("DISPLAY", x->Name().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    return x;
  }();
  *why = failure;
  return desktop;
}

/// ServeUntil with room for a window manager slowed down by a busy machine.
bool ServeLongUntil(const std::function<bool()>& done) { return ServeUntil(done, std::chrono::seconds(120)); }

/// Framed by the window manager: Qt knows the frame around it.
bool Framed(const QWidget* w) { return w->isVisible() && FrameOnScreen(w) != w->geometry(); }

class WindowsOnScreenTest : public ShellTest {
 protected:
  void SetUp() override {
    if (XvfbDisplay::FindXvfb().empty()) GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";
    if (XvfbDisplay::FindOpenbox().empty()) GTEST_SKIP() << "openbox is not installed (Debian package openbox)";
    std::string why;
    mX = Desktop(&why);
    if (!mX) GTEST_SKIP() << "no X server with a window manager: " << why;
    ShellTest::SetUp();
    ASSERT_TRUE(ServeLongUntil([] { return Framed(gMainDialog) && Framed(gKaraokeDialog); }))
        << "the window manager did not frame the windows: " << Frames(gMainDialog) << "; " << Frames(gKaraokeDialog)
        << (mX->WindowManagerRunning() ? "; openbox runs" : "; openbox has ended");
    // A user acts once the windows stand where they appear.
    ASSERT_EQ(PlacedFrames({gMainDialog, gKaraokeDialog}).size(), 2u)
        << "the window manager did not place the windows: " << Frames(gMainDialog) << "; " << Frames(gKaraokeDialog);
  }

  QRect FrameOf(const QWidget* w) { return mX->FrameRect(w->winId()); }

  /// A window's frame as the server, its Qt window and the widget have it.
  std::string Frames(const QWidget* w) {
    auto text = [](const QRect& r) {
      return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
             std::to_string(r.height());
    };
    const QWindow* window = w->windowHandle();
    return "server " + text(FrameOf(w)) + ", window " + (window ? text(window->frameGeometry()) : "none") +
           ", widget " + text(w->frameGeometry());
  }

  /// The windows' frames as the X server has them, once the window manager
  /// has placed them (it maps a frame once placed: a frame just made can
  /// still be at 0,0) and Qt knows them where the server has them (a move
  /// asked for or made by the window manager has arrived); empty when that
  /// never comes.
  std::vector<QRect> PlacedFrames(std::initializer_list<const QWidget*> windows) {
    std::vector<QRect> frames;
    const bool placed = ServeLongUntil([&] {
      frames.clear();
      for (const QWidget* w : windows) {
        const QRect frame = FrameOf(w);
        if (frame.isEmpty() || frame != FrameOnScreen(w)) return false;
        frames.push_back(frame);
      }
      return true;
    });
    return placed ? frames : std::vector<QRect>{};
  }

  /// Whether a window the window manager stacks above the karaoke window
  /// covers part of it; says which in covering.
  bool KaraokeCovered(std::string* covering) {
    const std::vector<XvfbDisplay::Window> stacked = mX->StackedWindows();
    const QRect karaoke = FrameOf(gKaraokeDialog);
    const auto at = std::find(stacked.begin(), stacked.end(), gKaraokeDialog->winId());
    if (at == stacked.end() || karaoke.isEmpty()) {
      *covering = "the karaoke window is not on the screen";
      return true;
    }
    for (auto above = at + 1; above != stacked.end(); ++above) {
      const QRect frame = mX->FrameRect(*above);
      if (!frame.isEmpty() && frame.intersects(karaoke)) {
        const QWidget* w = QWidget::find(*above);
        *covering = (w ? w->windowTitle().toStdString() : "a window") + " over the lyrics";
        return true;
      }
    }
    return false;
  }

  /// Waits until the karaoke window is in front, uncovered and active; false
  /// (with what covers it in why) when that never comes.
  bool LyricsInFront(std::string* why) {
    const bool inFront = ServeLongUntil([&] {
      return !KaraokeCovered(why) && QApplication::activeWindow() == gKaraokeDialog;
    });
    if (inFront) why->clear();
    else if (why->empty()) *why = "the karaoke window is not the active one";
    return inFront;
  }

  XvfbDisplay* mX = nullptr;
};

}  // namespace

// Shown the first time, the Channels window covers neither the karaoke window
// (the line being sung) nor the main window, and lies on the screen.
TEST_F(WindowsOnScreenTest, OnAFirstRunTheChannelsWindowCoversNeitherTheKaraokeNorTheMainWindow) {
  OpenSong(VYR_EXAMPLES_DIR "/demo.kar");
  TheShell().channels->ShowInFront();
  ASSERT_TRUE(ServeLongUntil([] { return Framed(TheShell().channels); }));
  const std::vector<QRect> frames = PlacedFrames({TheShell().channels, gKaraokeDialog, gMainDialog});
  ASSERT_EQ(frames.size(), 3u) << "the window manager did not place the frames: " << Frames(TheShell().channels) << "; "
                              << Frames(gKaraokeDialog) << "; " << Frames(gMainDialog);
  const QRect channels = frames[0], karaoke = frames[1], main = frames[2];
  auto text = [](const QRect& r) {
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height());
  };
  RecordProperty("frames", "main " + text(main) + ", karaoke " + text(karaoke) + ", channels " + text(channels));
  ASSERT_FALSE(channels.isEmpty());
  EXPECT_FALSE(channels.intersects(karaoke)) << text(channels) << " over the karaoke window " << text(karaoke);
  EXPECT_FALSE(channels.intersects(main)) << text(channels) << " over the main window " << text(main);
  EXPECT_TRUE(kScreen.contains(channels)) << text(channels);
}

// An opening that fails while a song plays leaves that song as it was: still
// playing on, its title (as the window manager shows it), path and the recent
// songs unchanged.
TEST_F(WindowsOnScreenTest, AFailedOpeningLeavesThePlayingSongAsItWas) {
  // Ten minutes of one held note: still playing however long a busy machine
  // takes to show the title.
  const std::string playing = WriteFile("ten minutes.mid", smf::File(0, 96)
                                                               .Add(smf::Track()
                                                                        .Tempo(0, 500000)
                                                                        .Program(0, 0, 0)
                                                                        .NoteOn(0, 0, 60, 100)
                                                                        .NoteOff(96 * 1200, 0, 60)
                                                                        .End())
                                                               .ToBytes());
  const std::string notMidi = WriteFile("notes.mid", smf::Bytes{'h', 'e', 'l', 'l', 'o', '\n'});
  OpenSong(playing);
  const std::string title = gMainDialog->windowTitle().toStdString();
  const QStringList recent = RecentSongs();
  IndSong* song = MIDIPlayer_GetSong();
  ASSERT_TRUE(ServeLongUntil([&] { return mX->FindWindow(title) == gMainDialog->winId(); })) << title;

  OpenSong(notMidi);
  ASSERT_EQ(mMessages.size(), 1u);
  EXPECT_TRUE(mMessages[0].text.contains("is not a MIDI file")) << mMessages[0].text.toStdString();
  int32_t before = 0, length = 0;
  MIDIPlayer_GetPositionAndLength(&before, &length);
  // Playing on: the position moves.
  EXPECT_TRUE(ServeUntil([&] {
    int32_t now = 0;
    MIDIPlayer_GetPositionAndLength(&now, &length);
    return now > before && MIDIPlayer_Playing();
  }));
  EXPECT_EQ(MIDIPlayer_GetSong(), song);
  EXPECT_EQ(mX->FindWindow(title), gMainDialog->winId()) << "the title seen on the screen changed";
  EXPECT_EQ(Line(), playing);
  EXPECT_EQ(RecentSongs(), recent);
}

// With no room left beside them (the karaoke window over the whole screen),
// the Channels window goes over the main window, not off the screen.
TEST_F(WindowsOnScreenTest, WithoutRoomTheChannelsWindowGoesOverTheMainWindow) {
  gKaraokeDialog->setGeometry(kScreen.adjusted(20, 40, -20, -20));
  ASSERT_TRUE(ServeLongUntil([] { return FrameOnScreen(gKaraokeDialog).width() > kScreen.width() - 60; }));
  TheShell().channels->ShowInFront();
  ASSERT_TRUE(ServeLongUntil([] { return Framed(TheShell().channels); }));
  const std::vector<QRect> frames = PlacedFrames({TheShell().channels, gMainDialog});
  ASSERT_EQ(frames.size(), 2u) << "the window manager did not place the frames: " << Frames(TheShell().channels) << "; "
                              << Frames(gMainDialog);
  const QRect channels = frames[0], main = frames[1];
  EXPECT_EQ(channels.topLeft(), main.topLeft()) << channels.x() << "," << channels.y();
  EXPECT_TRUE(kScreen.contains(channels));
}

// Full screen on the one screen there is: the Open dialog (Ctrl+O), a message
// and the Sound dialog (Ctrl+D) show while they are open; once each has
// closed, no window stands over the lyrics and the karaoke window is the
// active one again, ready for the singer's keys.
TEST_F(WindowsOnScreenTest, InFullScreenNothingStaysOverTheLyricsOnceADialogHasClosed) {
  OpenSong(VYR_EXAMPLES_DIR "/demo.kar");
  SetKaraokeFullScreen(true);
  ASSERT_TRUE(ServeLongUntil([&] { return FrameOf(gKaraokeDialog) == kScreen; })) << Frames(gKaraokeDialog);
  std::string why;
  ASSERT_TRUE(LyricsInFront(&why)) << "on entering full screen: " << why;

  bool openShown = false;
  AnswerModal<QFileDialog>(
      [&](QFileDialog* dialog) {
        openShown = true;
        dialog->reject();
      },
      Framed);
  Press(gKaraokeDialog, Qt::Key_O, Qt::ControlModifier);
  EXPECT_TRUE(openShown);
  EXPECT_TRUE(LyricsInFront(&why)) << "after Open: " << why;

  // The message box as the program shows it, not the test's collector.
  const UserMessageSink collector = SetUserMessageSink({});
  bool messageShown = false;
  AnswerModal<QMessageBox>(
      [&](QMessageBox* box) {
        messageShown = true;
        box->accept();
      },
      Framed);
  TellUser(QStringLiteral("Test"), QStringLiteral("A message for the host."));
  SetUserMessageSink(collector);
  EXPECT_TRUE(messageShown);
  EXPECT_TRUE(LyricsInFront(&why)) << "after a message: " << why;

  Press(gKaraokeDialog, Qt::Key_D, Qt::ControlModifier);
  auto* sound = gMainDialog->findChild<QWidget*>(QStringLiteral("soundDialog"));
  ASSERT_NE(sound, nullptr);
  ASSERT_TRUE(ServeLongUntil([&] { return Framed(sound); }));
  sound->close();
  EXPECT_TRUE(LyricsInFront(&why)) << "after the Sound dialog: " << why;
  SetKaraokeFullScreen(false);
}

// On a first run at 1280×720 the Queue window (Q) keeps clear of the lyrics.
TEST_F(WindowsOnScreenTest, OnAFirstRunTheQueueWindowKeepsClearOfTheLyrics) {
  OpenSong(VYR_EXAMPLES_DIR "/demo.kar");
  QueueWindow* queueWindow = TheShell().queueWindow;
  queueWindow->ShowInFront();
  ASSERT_TRUE(ServeLongUntil([queueWindow] { return Framed(queueWindow); }));
  const std::vector<QRect> frames = PlacedFrames({queueWindow, gKaraokeDialog, gMainDialog});
  ASSERT_EQ(frames.size(), 3u) << "the window manager did not place the frames: " << Frames(queueWindow) << "; "
                               << Frames(gKaraokeDialog) << "; " << Frames(gMainDialog);
  const QRect queue = frames[0], karaoke = frames[1];
  RecordProperty("frames",
                 "queue " + Frames(queueWindow) + "; karaoke " + Frames(gKaraokeDialog) + "; main " + Frames(gMainDialog));
  EXPECT_FALSE(queue.intersects(karaoke)) << Frames(queueWindow) << " over the karaoke window " << Frames(gKaraokeDialog);
  EXPECT_TRUE(kScreen.contains(queue)) << Frames(queueWindow);
}
