// The up-next screen read back from the karaoke window on a 1280×720
// offscreen screen: between two songs of the queue, on a clock the test
// drives, and before the first song. Also takes the README's picture of it
// (saved to $VYR_SCREENSHOT_DIR, else beside this program).
#include <chrono>
#include <string>

#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTcpServer>

#include "app/karaokewindow/KaraokeFullScreen.h"
#include "app/queue/QueuePlayer.h"
#include "app/requests/QrCode.h"
#include "app/requests/RequestsPanel.h"
#include "app/karaokewindow/UpNextScreen.h"
#include "karaoke/CWinKar.h"
#include "tests/app/KeyPress.h"
#include "tests/app/OffscreenScreens.h"
#include "tests/app/ShellFixture.h"

using namespace shelltest;
using namespace std::chrono_literals;

namespace {

const bool kScreenSet = UseOffscreenScreens({{"screen", QRect(0, 0, 1280, 720)}});

constexpr int kPauseMs = 30000;

// A karaoke song titled title, its note and words lasting beats (500 ms each).
smf::Bytes KarSong(const std::string& title, uint32_t beats) {
  smf::Track words;
  words.Text(0, 0x01, "@KMIDI KARAOKE FILE").Text(0, 0x01, "@T" + title).Text(0, 0x01, "\\la ").Text(96 * beats, 0x01, "la");
  return smf::File(1, 96)
      .Add(smf::Track().Tempo(0, 500000).End())
      .Add(smf::Track().Program(0, 0, 0).NoteOn(0, 0, 60, 100).NoteOff(96 * beats, 0, 60).End())
      .Add(words.End())
      .ToBytes();
}

QString ShotDir() {
  const QByteArray dir = qgetenv("VYR_SCREENSHOT_DIR");
  return dir.isEmpty() ? QString(VYR_SCREENSHOT_DIR) : QString::fromLocal8Bit(dir);
}

class UpNextTest : public ShellTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(kScreenSet) << "a platform other than offscreen was asked for";
    ShellTest::SetUp();
    TheShell().queue->Clear();
    TheShell().queue->SetClock([this] { return mNow; });
    mScreen = dynamic_cast<UpNextScreen*>(gKaraokeDialog->findChild<QWidget*>("upNext"));
    ASSERT_TRUE(mScreen);
    gKaraokeDialog->ShowInFront();
  }
  void TearDown() override {
    if (TheShell().queue) TheShell().queue->Clear();
    ShellTest::TearDown();
  }

  QString Shows(const char* label) const {
    const auto* l = mScreen->findChild<QLabel*>(QString::fromLatin1(label));
    return l && l->isVisible() ? l->text() : QString();
  }
  bool Waiting() const { return mScreen->isVisible() && mScreen->Shown().has_value(); }
  // The screen as it reads at the queue's instant at.
  void At(std::chrono::milliseconds at) {
    mNow = mStart + at;
    mScreen->Refresh();
  }

  std::chrono::steady_clock::time_point mStart = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point mNow = mStart;
  UpNextScreen* mScreen = nullptr;
};

}  // namespace

TEST_F(UpNextTest, BetweenSongsItNamesTheNextAndCountsThePauseDownOnTheQueuesClock) {
  TheShell().queue->SetPauseMs(kPauseMs);
  const std::string first = WriteFile("First.kar", KarSong("First", 2));
  const std::string next = WriteFile("Ann Lee - Evening Song.kar", KarSong("Evening Song", 40));
  const std::string last = WriteFile("Last.kar", KarSong("Last Dance", 40));
  TheShell().queue->Open({QString::fromStdString(first), QString::fromStdString(next), QString::fromStdString(last)});
  ASSERT_TRUE(ServeUntil([] { return MIDIPlayer_Playing(); }));
  EXPECT_FALSE(mScreen->isVisible()) << "nothing covers a song playing";

  // The first song ends at the queue's instant mStart: the pause ends 30 s on.
  ASSERT_TRUE(ServeUntil([&] { return Waiting() && mScreen->Shown()->secondsLeft >= 0; }));
  EXPECT_EQ(mScreen->geometry(), gKaraokeDialog->rect());
  EXPECT_EQ(Shows("upNextTitle"), "Evening Song");
  EXPECT_EQ(Shows("upNextArtist"), "Ann Lee");
  EXPECT_EQ(Shows("upNextFollowing"), "Then: Last Dance");
  EXPECT_EQ(Shows("upNextSinger"), "") << "no singer is named";
  EXPECT_EQ(Shows("upNextScore"), "") << "the song was not scored";

  struct Instant {
    std::chrono::milliseconds at;
    const char* shows;
  };
  for (const Instant& i : {Instant{0ms, "30"}, {1ms, "30"}, {999ms, "30"}, {1000ms, "29"}, {27400ms, "3"}, {29001ms, "1"}}) {
    At(i.at);
    EXPECT_EQ(Shows("upNextCountdown"), i.shows) << "at " << i.at.count() << " ms";
  }

  // Held 999 ms before its end, the pause waits as long as the host does.
  At(29001ms);
  Press(gKaraokeDialog, Qt::Key_Space);
  EXPECT_TRUE(mScreen->Shown()->held);
  EXPECT_TRUE(Shows("upNextKeys").startsWith("Held"));
  At(100s);
  EXPECT_EQ(Shows("upNextCountdown"), "1");
  EXPECT_FALSE(MIDIPlayer_Playing());
  EXPECT_TRUE(mScreen->isVisible());
  // Let run again, it counts on from where it was held.
  Press(gKaraokeDialog, Qt::Key_Space);
  EXPECT_FALSE(mScreen->Shown()->held);
  At(100s + 500ms);
  EXPECT_EQ(Shows("upNextCountdown"), "1");
  EXPECT_EQ(mScreen->Shown()->secondsLeft, 1);

  // Enter: the next song at once, though its pause is not over.
  Press(gKaraokeDialog, Qt::Key_Return);
  ASSERT_TRUE(ServeUntil([] { return MIDIPlayer_Playing(); }));
  EXPECT_EQ(Line(), next);
  EXPECT_EQ(TheShell().queue->Queue().Current(), size_t{1});
  EXPECT_TRUE(ServeUntil([&] { return !mScreen->isVisible(); }));
}

// With singers in the rotation, the screen names who sings next and who
// follows them, in the rotation's order rather than the queue's.
TEST_F(UpNextTest, InARotationItNamesTheNextSingerAndWhoFollows) {
  QueuePlayer& queue = *TheShell().queue;
  queue.SetPauseMs(kPauseMs);
  const auto song = [](const char* name, const char* title, int seconds) {
    return QString::fromStdString(WriteFile(name, KarSong(title, seconds)));
  };
  queue.Enqueue({song("Opener.kar", "Opener", 2), song("Ann Lee - Second Round.kar", "Second Round", 40)},
                QStringLiteral("Ann"));
  queue.Enqueue({song("Moon River.kar", "Moon River", 40)}, QStringLiteral("Bo"));
  queue.Enqueue({song("Last Dance.kar", "Last Dance", 40)}, QStringLiteral("Cy"));
  queue.PlayAt(0);
  ASSERT_TRUE(ServeUntil([] { return MIDIPlayer_Playing(); }));

  ASSERT_TRUE(ServeUntil([&] { return Waiting() && mScreen->Shown()->secondsLeft >= 0; }));
  EXPECT_EQ(Shows("upNextSinger"), "Bo") << "Bo's turn comes before Ann's second song";
  EXPECT_EQ(Shows("upNextTitle"), "Moon River");
  EXPECT_EQ(Shows("upNextFollowing"), "Then: Cy");

  // The picture for the README, full screen as the singers see it, 12 s before the song.
  At(18s);
  EXPECT_EQ(Shows("upNextCountdown"), "12");
  SetKaraokeFullScreen(true);
  ASSERT_TRUE(ServeUntil([] { return gKaraokeDialog->size() == QSize(1280, 720); }));
  ASSERT_TRUE(ServeUntil([&] { return mScreen->size() == QSize(1280, 720); }));
  const QImage shot = gKaraokeDialog->grab().toImage();
  EXPECT_EQ(shot.pixelColor(5, 5), gKarDisplay->Colours().back);
  EXPECT_TRUE(shot.save(ShotDir() + "/up-next.png"));
  SetKaraokeFullScreen(false);

  // Held, the screen still names the same singer and who follows.
  Press(gKaraokeDialog, Qt::Key_Space);
  EXPECT_TRUE(mScreen->Shown()->held);
  EXPECT_EQ(Shows("upNextSinger"), "Bo");
  EXPECT_EQ(Shows("upNextFollowing"), "Then: Cy");
}

TEST_F(UpNextTest, OnceThePauseIsOverTheNextSongStartsByItself) {
  TheShell().queue->SetPauseMs(300);
  const std::string next = WriteFile("Second.kar", KarSong("Second", 40));
  TheShell().queue->Open({QString::fromStdString(WriteFile("Opener.kar", KarSong("Opener", 2))), QString::fromStdString(next)});
  ASSERT_TRUE(ServeUntil([&] { return Waiting() && mScreen->Shown()->secondsLeft == 1; }));
  // The queue's clock stands still: the song waits however long the timer ran.
  At(299ms);
  ASSERT_TRUE(ServeUntil([&] { return TheShell().queue->PauseRemaining() == 1ms; }));
  EXPECT_FALSE(MIDIPlayer_Playing());
  At(300ms);
  ASSERT_TRUE(ServeUntil([] { return MIDIPlayer_Playing(); }));
  EXPECT_EQ(Line(), next);
  EXPECT_TRUE(ServeUntil([&] { return !mScreen->isVisible(); }));
}

TEST_F(UpNextTest, TheSongWaitedForRemovedThePauseGoesOnForTheOneAfterIt) {
  TheShell().queue->SetPauseMs(kPauseMs);
  const std::string last = WriteFile("Closing.kar", KarSong("Closing Time", 40));
  TheShell().queue->Open({QString::fromStdString(WriteFile("Start.kar", KarSong("Start", 2))),
                      QString::fromStdString(WriteFile("Dropped.kar", KarSong("Dropped", 40))),
                      QString::fromStdString(last)});
  ASSERT_TRUE(ServeUntil([&] { return Waiting() && Shows("upNextTitle") == "Dropped"; }));
  At(29s);
  TheShell().queue->Remove({1});
  ASSERT_TRUE(ServeUntil([&] { return Shows("upNextTitle") == "Closing Time"; }));
  EXPECT_EQ(Shows("upNextCountdown"), "1") << "the pause is not begun anew";
  At(30s);
  ASSERT_TRUE(ServeUntil([] { return MIDIPlayer_Playing(); }));
  EXPECT_EQ(Line(), last);
}

TEST_F(UpNextTest, TheLastSongEndingLeavesNothingToComeAndNoScreen) {
  TheShell().queue->SetPauseMs(kPauseMs);
  TheShell().queue->Open({QString::fromStdString(WriteFile("Only.kar", KarSong("Only", 2)))});
  ASSERT_TRUE(ServeUntil([] { return MIDIPlayer_Playing(); }));
  ASSERT_TRUE(ServeUntil([] { return !MIDIPlayer_Playing(); }));
  mScreen->Refresh();
  EXPECT_FALSE(mScreen->isVisible());
  EXPECT_FALSE(TheShell().queue->WaitingSong());
}

TEST_F(UpNextTest, BeforeTheFirstSongItWaitsForTheHost) {
  const std::string first = WriteFile("Opening.kar", KarSong("Opening Number", 40));
  const std::string second = WriteFile("Encore.kar", KarSong("Encore", 40));

  // Songs queued with nothing playing: no countdown; "Start now" starts the first.
  TheShell().queue->Enqueue({QString::fromStdString(first), QString::fromStdString(second)});
  ASSERT_TRUE(ServeUntil([&] { return Waiting() && Shows("upNextTitle") == "Opening Number"; }));
  EXPECT_EQ(Shows("upNextCountdown"), "");
  EXPECT_EQ(mScreen->Shown()->secondsLeft, -1);
  EXPECT_EQ(Shows("upNextKeys"), "Enter starts the song");
  At(1h);
  EXPECT_FALSE(MIDIPlayer_Playing()) << "nothing counts down";
  // Full screen with no words yet: the screen above the hint on how to open a song.
  SetKaraokeFullScreen(true);
  const QWidget* hint = gKaraokeDialog->findChild<QLabel*>("fullScreenHint");
  ASSERT_TRUE(hint);
  const QObjectList& stack = gKaraokeDialog->children();  // the last one on top
  EXPECT_TRUE(ServeUntil([&] { return hint->isVisible() && stack.indexOf(mScreen) > stack.indexOf(hint); }));
  SetKaraokeFullScreen(false);
  mScreen->findChild<QPushButton*>("upNextStart")->click();
  ASSERT_TRUE(ServeUntil([] { return MIDIPlayer_Playing(); }));
  EXPECT_EQ(Line(), first);
  EXPECT_FALSE(mScreen->isVisible());

  // The user's stop: the song stays at its start with no screen over its words.
  Press(gMainDialog, Qt::Key_S);
  ASSERT_TRUE(ServeUntil([] { return !MIDIPlayer_Active(); }));
  mScreen->Refresh();
  EXPECT_FALSE(mScreen->isVisible());

  // A stored queue installed at start-up: Enter in the host's main window starts it.
  ASSERT_TRUE(TheShell().queue->Save());
  TheShell().queue->Clear();
  TheShell().queue->Restore(true);
  ASSERT_TRUE(ServeUntil([&] { return Waiting() && Shows("upNextTitle") == "Opening Number"; }));
  EXPECT_FALSE(MIDIPlayer_Active());
  EXPECT_EQ(Shows("upNextFollowing"), "Then: Encore");
  Press(gMainDialog, Qt::Key_Return);
  ASSERT_TRUE(ServeUntil([] { return MIDIPlayer_Playing(); }));
  EXPECT_EQ(TheShell().queue->Queue().Current(), size_t{0});
  EXPECT_FALSE(mScreen->isVisible());
  // Enter means nothing to a song playing.
  Press(gMainDialog, Qt::Key_Return);
  QCoreApplication::processEvents();
  EXPECT_TRUE(MIDIPlayer_Playing());

  // A new queue after a stop: Space, with no pause to hold, starts its first song.
  Press(gMainDialog, Qt::Key_S);
  ASSERT_TRUE(ServeUntil([] { return !MIDIPlayer_Active(); }));
  TheShell().queue->Clear();
  TheShell().queue->Enqueue({QString::fromStdString(second)});
  ASSERT_TRUE(ServeUntil([&] { return Waiting() && Shows("upNextTitle") == "Encore"; }));
  Press(gKaraokeDialog, Qt::Key_Space);
  ASSERT_TRUE(ServeUntil([] { return MIDIPlayer_Playing(); }));
  EXPECT_EQ(Line(), second);
}

// While the request page is served the screen shows its address, the one the
// Queue window's panel shows, with a QR code of it, in a corner clear of the
// singer's name, the title and the countdown; nothing once it is off.
TEST_F(UpNextTest, TheRequestPagesAddressAndCodeShowInACornerOnlyWhileItIsServed) {
  QueuePlayer& queue = *TheShell().queue;
  queue.SetPauseMs(kPauseMs);
  queue.Enqueue({QString::fromStdString(WriteFile("Opener.kar", KarSong("Opener", 2)))}, QStringLiteral("Ann"));
  queue.Enqueue({QString::fromStdString(WriteFile("Moon River.kar", KarSong("Moon River", 40)))}, QStringLiteral("Bo"));
  queue.StartNow();
  ASSERT_TRUE(ServeUntil([] { return MIDIPlayer_Playing(); }));
  ASSERT_TRUE(ServeUntil([&] { return Waiting() && mScreen->Shown()->secondsLeft >= 0; }));
  const QWidget* corner = mScreen->findChild<QWidget*>("upNextRequests");
  ASSERT_TRUE(corner);
  EXPECT_FALSE(corner->isVisible()) << "the page is off";

  QTcpServer probe;  // a port free now, for the page's own server
  ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
  const quint16 port = probe.serverPort();
  probe.close();
  requests::RequestsPanel& panel = *TheShell().requests;
  ASSERT_TRUE(panel.Start(port)) << panel.AddressLabel()->text().toStdString();
  const QString address = panel.PageAddress();
  ASSERT_TRUE(address.endsWith(QStringLiteral(":%1/").arg(port))) << address.toStdString();
  ASSERT_TRUE(ServeUntil([&] { mScreen->Refresh(); return corner->isVisible(); }));
  EXPECT_EQ(Shows("upNextRequestsAddress"), address);
  EXPECT_EQ(panel.AddressLabel()->text(), QStringLiteral("Guests open %1").arg(address));
  const QLabel* qr = mScreen->findChild<QLabel*>("upNextRequestsQr");
  ASSERT_TRUE(qr && qr->isVisible());
  EXPECT_FALSE(qr->pixmap().isNull());
  EXPECT_GE(qr->pixmap().width(), QrCodeImage(address, 2).width()) << "large enough for a phone across the room";
  EXPECT_EQ(qr->pixmap().toImage().pixel(0, 0), qRgb(255, 255, 255)) << "its quiet zone";
  const QRect cornerRect = corner->geometry();
  EXPECT_TRUE(mScreen->rect().contains(cornerRect));
  for (const char* name : {"upNextHeading", "upNextSinger", "upNextTitle", "upNextCountdown", "upNextFollowing"}) {
    const auto* label = mScreen->findChild<QLabel*>(QString::fromLatin1(name));
    ASSERT_TRUE(label) << name;
    if (!label->isVisible() || label->text().isEmpty()) continue;
    EXPECT_FALSE(label->geometry().intersects(cornerRect)) << name << " is under the request page's corner";
  }
  EXPECT_EQ(Shows("upNextSinger"), "Bo");
  EXPECT_EQ(Shows("upNextTitle"), "Moon River");

  panel.Stop();
  mScreen->Refresh();
  EXPECT_FALSE(corner->isVisible());
  EXPECT_EQ(Shows("upNextRequestsAddress"), "");
  EXPECT_TRUE(qr->pixmap().isNull());
}
