// The player's windows on a real X server with a window manager (Xvfb and
// openbox), built in this process as start-up builds them: where a window
// first appears and what a failed opening leaves, read back from the server.
#include <stdlib.h>

#include <initializer_list>
#include <string>
#include <vector>

#include <QRect>
#include <QWindow>

#include "app/ChannelsWindow.h"
#include "app/PlayerActions.h"
#include "app/RecentSongs.h"
#include "app/WindowFrame.h"
#include "tests/app/ShellFixture.h"
#include "tests/e2e/XvfbDisplay.h"

using namespace shelltest;

namespace {

constexpr QRect kScreen(0, 0, 1024, 768);  // XvfbDisplay's screen

/// One X server with openbox for this process, started before the
/// application connects to it (it stays connected until the process ends);
/// nil, with the reason, when there is none.
XvfbDisplay* Desktop(std::string* why) {
  static std::string failure;
  static XvfbDisplay* desktop = [] {
    auto* x = new XvfbDisplay;  // ended with the process (its children die with it)
    if (!x->Start(PrivateDir() + "/xvfb.log", &failure) ||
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

  XvfbDisplay* mX = nullptr;
};

}  // namespace

// Shown the first time, the Channels window covers neither the karaoke window
// (the line being sung) nor the main window, and lies on the screen.
TEST_F(WindowsOnScreenTest, OnAFirstRunTheChannelsWindowCoversNeitherTheKaraokeNorTheMainWindow) {
  StartWithFile(VYR_EXAMPLES_DIR "/demo.kar");
  ShowChannelsWindow();
  ASSERT_TRUE(ServeLongUntil([] { return Framed(gChannelsWindow); }));
  const std::vector<QRect> frames = PlacedFrames({gChannelsWindow, gKaraokeDialog, gMainDialog});
  ASSERT_EQ(frames.size(), 3u) << "the window manager did not place the frames: " << Frames(gChannelsWindow) << "; "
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
  const std::string demo = VYR_EXAMPLES_DIR "/demo.kar";
  const std::string notMidi = WriteFile("notes.mid", smf::Bytes{'h', 'e', 'l', 'l', 'o', '\n'});
  StartWithFile(demo.c_str());
  const std::string title = gMainDialog->windowTitle().toStdString();
  const QStringList recent = RecentSongs();
  IndSong* song = MIDIPlayer_GetSong();
  ASSERT_TRUE(ServeUntil([&] { return mX->FindWindow(title) == gMainDialog->winId(); })) << title;

  StartWithFile(notMidi.c_str());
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
  EXPECT_EQ(Line(), demo);
  EXPECT_EQ(RecentSongs(), recent);
}

// With no room left beside them (the karaoke window over the whole screen),
// the Channels window goes over the main window, not off the screen.
TEST_F(WindowsOnScreenTest, WithoutRoomTheChannelsWindowGoesOverTheMainWindow) {
  gKaraokeDialog->setGeometry(kScreen.adjusted(20, 40, -20, -20));
  ASSERT_TRUE(ServeLongUntil([] { return FrameOnScreen(gKaraokeDialog).width() > kScreen.width() - 60; }));
  ShowChannelsWindow();
  ASSERT_TRUE(ServeLongUntil([] { return Framed(gChannelsWindow); }));
  const std::vector<QRect> frames = PlacedFrames({gChannelsWindow, gMainDialog});
  ASSERT_EQ(frames.size(), 2u) << "the window manager did not place the frames: " << Frames(gChannelsWindow) << "; "
                              << Frames(gMainDialog);
  const QRect channels = frames[0], main = frames[1];
  EXPECT_EQ(channels.topLeft(), main.topLeft()) << channels.x() << "," << channels.y();
  EXPECT_TRUE(kScreen.contains(channels));
}
