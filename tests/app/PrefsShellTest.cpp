// Preferences through start-up and shutdown: a first run, and the karaoke
// window's font and placement kept across a restart, and a shutdown asked
// for by a signal.
#include <signal.h>

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QTextEdit>

#include "app/PrefsApply.h"
#include "app/QuitSignals.h"
#include "karaoke/CWinKar.h"
#include "tests/app/ShellFixture.h"

using namespace shelltest;

namespace {
QByteArray StoredValue() {
  QSettings store(QSettings::NativeFormat, QSettings::UserScope, "TovelsMidiPlayer");
  return store.value("vyrmain").toByteArray();
}
}  // namespace

TEST_F(ShellTest, AFirstRunTakesHalfTheScreenAndStoresVersion2AtExit) {
  ASSERT_TRUE(StoredValue().isEmpty()) << "this test process starts without settings";
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  const QSize size = gKaraokeDialog->geometry().size();
  EXPECT_NEAR(size.width(), screen.width() / 2, 2);
  EXPECT_NEAR(size.width() * 9.0 / 16, size.height(), 2);
  EXPECT_EQ(gVYRPrefs.version, 0);
  // Beside the main window rather than under it, in letters read across a room.
  EXPECT_FALSE(gKaraokeDialog->frameGeometry().intersects(gMainDialog->frameGeometry()));
  const QTextEdit* lyrics = gKaraokeDialog->LyricsControl();
  EXPECT_NEAR(lyrics->font().pixelSize(), 28.0 * lyrics->logicalDpiY() / 72, 1);
  EXPECT_EQ(gKarDisplay->GetFont().lfHeight, -lyrics->font().pixelSize());

  StopShell();
  const QByteArray stored = StoredValue();
  ASSERT_EQ(stored.size(), 108);
  EXPECT_EQ(stored[0], 2);
  EXPECT_EQ(static_cast<uint8_t>(stored[64]), 44);  // a placement was taken
  EXPECT_EQ(mDevicesDestroyed, 1);
}

TEST_F(ShellTest, FontAndKaraokeWindowGeometryComeBackAfterARestart) {
  const QRect placed(130, 90, 420, 310);
  gKaraokeDialog->setGeometry(placed);
  LOGFONTA font{};
  font.lfHeight = -27;
  font.lfWeight = 700;
  font.lfItalic = 1;
  gKarDisplay->SetFont(font);
  StopShell();

  StartShell();
  EXPECT_EQ(gKaraokeDialog->geometry(), placed);
  EXPECT_EQ(gKarDisplay->GetFont().lfHeight, -27);
  EXPECT_EQ(gKarDisplay->GetFont().lfWeight, 700);
  const QFont shown = gKaraokeDialog->LyricsControl()->font();
  EXPECT_EQ(shown.pixelSize(), 27);
  EXPECT_TRUE(shown.bold());
  EXPECT_TRUE(shown.italic());
}

TEST(Placement, AZeroLengthPlacementIsNotApplied) {
  shelltest::ConfigDir();
  QtTestApp();
  QWidget window;
  window.setGeometry(40, 50, 200, 100);
  WINDOWPLACEMENT p = PlacementOf(&window);
  EXPECT_EQ(p.length, 44u);
  EXPECT_EQ(p.showCmd, kShowNormal);
  EXPECT_EQ(p.rcNormalPosition.left, 40);
  EXPECT_EQ(p.rcNormalPosition.bottom, 150);

  p.rcNormalPosition = {10, 20, 310, 220};
  for (const uint32_t length : {0u, 43u, 45u}) {
    p.length = length;
    ApplyPlacement(&window, p);
    EXPECT_EQ(window.geometry(), QRect(40, 50, 200, 100)) << length;
  }
  p.length = 44;
  ApplyPlacement(&window, p);
  EXPECT_EQ(window.geometry(), QRect(10, 20, 300, 200));
}

TEST_F(ShellTest, ClosingTheMainWindowEndsTheBackgroundThreadBeforeShutdown) {
  StartWithFile((std::string(VYR_EXAMPLES_DIR) + "/demo.kar").c_str());
  EXPECT_FALSE(gEndRequested);
  gMainDialog->close();
  EXPECT_TRUE(gEndRequested);
  EXPECT_TRUE(gMainDialog->isVisible()) << "the window stays until shutdown";
  RunEventLoop();
  EXPECT_TRUE(gBkgThreadEnded);
  ShutDownShell();
  EXPECT_EQ(gMainDialog, nullptr);
  EXPECT_EQ(gKarEngine, nullptr);
  EXPECT_EQ(mDevicesDestroyed, 1);
  EXPECT_EQ(StoredValue().size(), 108);
}

namespace {
// Keeps what it was sent beyond its own end, which comes with the shutdown.
class KeptLogDevice : public RecordingDevice {
 public:
  explicit KeptLogDevice(std::vector<std::vector<uint8_t>>* kept) : mKept(kept) {}
  ~KeptLogDevice() override { *mKept = Messages(); }

 private:
  std::vector<std::vector<uint8_t>>* mKept;
};
}  // namespace

TEST_F(ShellTest, ATerminationSignalShutsDownAsClosingTheWindowDoes) {
  std::vector<std::vector<uint8_t>> sent;
  auto* device = new KeptLogDevice(&sent);  // the engine's from here on
  InstallDevice(device, QStringLiteral("(Using std Win32 Midi)"));
  WatchQuitSignals();
  StartWithFile(WriteFile("long.mid", LongSong(60)).c_str());
  auto struck = [](const std::vector<uint8_t>& m) { return m.size() == 3 && m[0] == 0x90 && m[2] > 0; };
  ASSERT_TRUE(ServeUntil([&] {
    for (const auto& m : device->Messages())
      if (struck(m)) return true;
    return false;
  }));
  raise(SIGTERM);
  EXPECT_TRUE(ServeUntil([] { return gEndRequested.load(); }));
  RunEventLoop();
  ShutDownShell();

  // The note struck was released, and the preferences were stored.
  bool sounding = false, everStruck = false;
  for (const auto& m : sent) {
    if (m.size() != 3 || m[1] != 60) continue;
    if (struck(m)) sounding = everStruck = true;
    else if ((m[0] & 0xF0) == 0x80 || (m[0] & 0xF0) == 0x90) sounding = false;
  }
  EXPECT_TRUE(everStruck);
  EXPECT_FALSE(sounding);
  EXPECT_EQ(StoredValue().size(), 108);
}
