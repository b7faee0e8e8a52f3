// Preferences through start-up and shutdown: a first run, and the karaoke
// window's font and placement kept across a restart, and a shutdown asked
// for by a signal.
#include <signal.h>

#include <chrono>
#include <cstdint>
#include <limits>

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QSettings>
#include <QTextEdit>
#include <QTimer>

#include "app/DialogUnits.h"
#include "app/karaokewindow/KaraokeFullScreen.h"
#include "app/mainwindow/PrefsApply.h"
#include "app/QuitSignals.h"
#include "app/settings/StoredValues.h"
#include "karaoke/CWinKar.h"
#include "tests/app/ShellFixture.h"

using namespace shelltest;

namespace {
// An absent key gives an empty array, which the first-run test takes to mean that nothing has been
// stored yet.
QByteArray StoredValue() {
  QSettings store(QSettings::NativeFormat, QSettings::UserScope, "TovelsMidiPlayer");
  return store.value("vyrmain").toByteArray();
}

// The value is written out at once by sync(), so it is in place before the shell next starts.
void Store(const char* key, const QVariant& value) {
  QSettings store(QSettings::NativeFormat, QSettings::UserScope, "TovelsMidiPlayer");
  store.setValue(key, value);
  store.sync();
}

void StorePrefs(const VYRPrefs& prefs) {
  const VYRPrefsBytes bytes = EncodeVYRPrefs(prefs);
  Store("vyrmain", QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));
}

// A record of version 2 with a normal placement of rect and font height.
VYRPrefs Record(RECT32 rect, int32_t fontHeight = -27) {
  // Starting from zero leaves the fields not set here, such as the font's weight and face name, at
  // zero.
  VYRPrefs prefs = ZeroVYRPrefs();
  prefs.version = kVYRPrefsVersion;
  // As in a Win32 LOGFONT, a negative height is the character height in pixels and a positive one
  // the cell height, so -27 asks for 27-pixel letters.
  prefs.karFont.lfHeight = fontHeight;
  prefs.karPlac.length = kWindowPlacementLength;
  prefs.karPlac.showCmd = kShowNormal;
  prefs.karPlac.rcNormalPosition = rect;
  return prefs;
}

// True only when one screen's available area holds the whole rectangle; a window lying across two
// screens does not count.
bool OnAScreen(const QRect& r) {
  for (const QScreen* screen : QGuiApplication::screens())
    if (screen->availableGeometry().contains(r)) return true;
  return false;
}
}  // namespace

TEST_F(ShellTest, AFirstRunTakesHalfTheScreenAndStoresVersion2AtExit) {
  ASSERT_TRUE(StoredValue().isEmpty()) << "this test process starts without settings";
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  const QSize size = gKaraokeDialog->geometry().size();
  EXPECT_NEAR(size.width(), screen.width() / 2, 2);
  // The window is 16 by 9: on a screen 800 wide it should be about 400 by 225, give or take 2
  // pixels for rounding.
  EXPECT_NEAR(size.width() * 9.0 / 16, size.height(), 2);
  // Nothing was loaded, so the record in memory is still version 0; the 2 checked below appears
  // only with the save at shutdown.
  EXPECT_EQ(gVYRPrefs.version, 0);
  // Beside the main window rather than under it, in letters read across a room.
  EXPECT_FALSE(gKaraokeDialog->frameGeometry().intersects(gMainDialog->frameGeometry()));
  const QTextEdit* lyrics = gKaraokeDialog->LyricsControl();
  // 28 points turned into pixels at 72 points to the inch: at 96 dpi that is 37.3, and the
  // whole-number pixel size of 37 is within the tolerance of 1.
  EXPECT_NEAR(lyrics->font().pixelSize(), 28.0 * lyrics->logicalDpiY() / 72, 1);
  EXPECT_EQ(gKarDisplay->GetFont().lfHeight, -lyrics->font().pixelSize());

  StopShell();
  const QByteArray stored = StoredValue();
  // The record is 4 bytes of version, 60 of font and 44 of window placement, which makes 108 and
  // puts the placement's length at byte 64.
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
  // The stop stores the font and geometry and the start below reads them back, so the values
  // checked have been through the settings and not just stayed in memory.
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
  // Qt allows a QWidget only once the application object exists, so this comes before the window.
  QtTestApp();
  QWidget window;
  window.setGeometry(40, 50, 200, 100);
  WINDOWPLACEMENT p = PlacementOf(&window);
  EXPECT_EQ(p.length, 44u);
  EXPECT_EQ(p.showCmd, kShowNormal);
  EXPECT_EQ(p.rcNormalPosition.left, 40);
  // The bottom edge is exclusive, 50 + 100 = 150, whereas QRect::bottom() would give 149.
  EXPECT_EQ(p.rcNormalPosition.bottom, 150);

  p.rcNormalPosition = {10, 20, 310, 220};
  // The lengths on either side of 44 show that the length must match exactly; being large enough
  // is not sufficient.
  for (const uint32_t length : {0u, 43u, 45u}) {
    p.length = length;
    ApplyPlacement(&window, p);
    EXPECT_EQ(window.geometry(), QRect(40, 50, 200, 100)) << length;
  }
  // The same rectangle now moves the window, so it was the length alone that held it back above.
  // Its edges give a width of 310 - 10 = 300 and a height of 220 - 20 = 200.
  p.length = 44;
  ApplyPlacement(&window, p);
  EXPECT_EQ(window.geometry(), QRect(10, 20, 300, 200));
}

TEST_F(ShellTest, AStoredPlacementThatWouldHideTheKaraokeWindowCountsAsNone) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  struct Case {
    const char* what;
    RECT32 rect;
    // The smallest 32-bit value is among the cases because its negation does not fit in 32 bits,
    // so code that merely flips the sign to get a pixel size would overflow.
    int32_t fontHeight;
    // A QVariant, so that numbers and stray words can be stored as well as booleans. No case holds
    // true, hence full screen must stay off in every pass.
    QVariant fullScreen;
  };
  for (const Case& c : std::vector<Case>{
           {"empty", {200, 150, 200, 150}, -27, false},
           {"all zero", {0, 0, 0, 0}, -27, "maybe"},
           {"inverted", {600, 500, 100, 100}, -27, "1"},
           {"no height", {100, 100, 600, 100}, -27, "yes"},
           {"tiny", {100, 100, 102, 103}, -27, 2},
           {"32-bit limits", {kMin, kMin, kMax, kMax}, -27, "maybe"},
           // right - left wraps round to 1 in 32 bits
           {"wrapping width", {kMax, 0, kMin, 300}, -27, "maybe"},
           {"far off every screen", {kMax - 400, kMax - 300, kMax, kMax}, -27, "maybe"},
           {"huge font", {100, 100, 500, 400}, -10000, "maybe"},
           {"huge cell height", {100, 100, 500, 400}, 10000, "maybe"},
           {"most negative font height", {100, 100, 500, 400}, kMin, "maybe"},
       }) {
    SCOPED_TRACE(c.what);
    // The shell must be down before the bad record is stored: shutdown writes the preferences
    // itself and would replace it.
    StopShell();
    StorePrefs(Record(c.rect, c.fontHeight));
    Store("karaokeFullScreen", c.fullScreen);
    StartShell();
    QCoreApplication::processEvents();

    EXPECT_TRUE(gKaraokeDialog->isVisible());
    EXPECT_FALSE(KaraokeFullScreen()) << "only \"true\" is true";
    const QRect shown = gKaraokeDialog->geometry();
    EXPECT_GE(shown.width(), kMinPlacementSize);
    EXPECT_GE(shown.height(), kMinPlacementSize);
    EXPECT_TRUE(OnAScreen(shown)) << shown.x() << "," << shown.y() << " " << shown.width() << "x" << shown.height();
    const int pixels = gKaraokeDialog->LyricsControl()->font().pixelSize();
    EXPECT_GE(pixels, kMinFontPixels);
    EXPECT_LE(pixels, kMaxFontPixels);

    // What is stored at the end can be used at the next start.
    StopShell();
    const QByteArray stored = StoredValue();
    const auto back = DecodeVYRPrefs(reinterpret_cast<const uint8_t*>(stored.constData()),
                                     static_cast<std::size_t>(stored.size()));
    ASSERT_TRUE(back.has_value());
    EXPECT_TRUE(UsablePlacement(back->karPlac));
    // Each pass opens with StopShell, so it has to leave a running shell behind.
    StartShell();
  }
}

TEST_F(ShellTest, SettingsThatCannotBeWrittenAreToldOnce) {
  // A settings folder whose place is taken by a file cannot be made.
  const std::string blocked = PrivateDir() + "/settings-blocked";
  // The unnamed stream closes at the end of this statement, so the file exists before the settings
  // path points at it.
  std::ofstream(blocked) << "a file where the settings folder would be";
  // A new path holds only for QSettings objects made after the call, which is why it is set before
  // the shell is stopped and started.
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(blocked));
  StopShell();
  StartShell();
  // Two shutdowns now try to save into the blocked place, yet a single message is expected from
  // both.
  StopShell();
  // The path is put back before the first assertion, so a failure cannot leave later tests with
  // the blocked folder.
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(ConfigDir()));
  ASSERT_EQ(mMessages.size(), 1u);
  EXPECT_TRUE(mMessages[0].text.startsWith("The settings cannot be written to \"" + QString::fromStdString(blocked)))
      << mMessages[0].text.toStdString();
  StartShell();
}

TEST_F(ShellTest, ClosingTheMainWindowEndsTheBackgroundThreadBeforeShutdown) {
  OpenSong((std::string(VYR_EXAMPLES_DIR) + "/demo.kar"));
  EXPECT_FALSE(gEndRequested);
  // Closing only raises the end request. The event loop then runs until the background thread has
  // ended, and ShutDownShell after it destroys the window, session and device and stores the
  // preferences.
  gMainDialog->close();
  EXPECT_TRUE(gEndRequested);
  EXPECT_TRUE(gMainDialog->isVisible()) << "the window stays until shutdown";
  RunEventLoop();
  EXPECT_TRUE(gBkgThreadEnded);
  ShutDownShell();
  EXPECT_EQ(gMainDialog, nullptr);
  EXPECT_EQ(gSession, nullptr);
  EXPECT_EQ(mDevicesDestroyed, 1);
  EXPECT_EQ(StoredValue().size(), 108);
}

namespace {
// Keeps what it was sent beyond its own end, which comes with the shutdown.
class KeptLogDevice : public RecordingDevice {
 public:
  explicit KeptLogDevice(std::vector<std::vector<uint8_t>>* kept) : mKept(kept) {}
  // The base part is still alive while this body runs, so its messages can be copied out here,
  // including those sent during shutdown.
  ~KeptLogDevice() override { *mKept = Messages(); }

 private:
  // Not owned; the vector must outlive the device.
  std::vector<std::vector<uint8_t>>* mKept;
};
}  // namespace

TEST_F(ShellTest, ATerminationSignalShutsDownAsClosingTheWindowDoes) {
  std::vector<std::vector<uint8_t>> sent;
  auto* device = new KeptLogDevice(&sent);  // the engine's from here on
  InstallDevice(device, QStringLiteral("(Using std Win32 Midi)"));
  WatchQuitSignals();
  OpenSong(WriteFile("long.mid", LongSong(60)));
  // A note-on for the first channel with a velocity above 0; in MIDI a note-on with velocity 0 is
  // a release.
  auto struck = [](const std::vector<uint8_t>& m) { return m.size() == 3 && m[0] == 0x90 && m[2] > 0; };
  // The signal must come while a note is sounding, or the check for its release would prove
  // nothing.
  ASSERT_TRUE(ServeUntil([&] {
    for (const auto& m : device->Messages())
      if (struck(m)) return true;
    return false;
  }));
  raise(SIGTERM);
  EXPECT_TRUE(ServeUntil([] { return gEndRequested.load(); }));
  RunEventLoop();
  // This destroys the device, which fills sent; the device pointer must not be used from here on.
  ShutDownShell();

  // The note struck was released, and the preferences were stored.
  bool sounding = false, everStruck = false;
  for (const auto& m : sent) {
    if (m.size() != 3 || m[1] != 60) continue;
    // A note-on with velocity 0 fails struck() and so reaches the release branch. The last
    // matching message decides whether the note is left sounding.
    if (struck(m)) sounding = everStruck = true;
    else if ((m[0] & 0xF0) == 0x80 || (m[0] & 0xF0) == 0x90) sounding = false;
  }
  EXPECT_TRUE(everStruck);
  EXPECT_FALSE(sounding);
  EXPECT_EQ(StoredValue().size(), 108);
}

// A logout with a message box open: no one may be there to click OK. The
// signal closes the box, the program shuts down as usual, and no box opens
// after it.
TEST_F(ShellTest, ATerminationSignalClosesAnOpenMessageBoxAndShutsDown) {
  SetUserMessageSink({});  // the real message box
  WatchQuitSignals();
  bool told = false, signalled = false, stuck = false;
  std::chrono::steady_clock::time_point signalledAt;
  QTimer watch;
  // An open box runs an event loop of its own in which timers still fire, so this poll can see the
  // box and act on it while TellUser is waiting.
  QObject::connect(&watch, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    // The signal is raised once, at the first sight of the box; later ticks only measure how long
    // a box has stayed open since.
    if (!signalled) {
      signalled = true;
      signalledAt = std::chrono::steady_clock::now();
      raise(SIGTERM);
    } else if (std::chrono::steady_clock::now() - signalledAt > std::chrono::seconds(60)) {
      stuck = true;  // the test's own way out, so that a failure does not hang the suite
      box->reject();
    }
  });
  watch.start(10);
  // Started from the event loop, so that ServeUntil is already running when TellUser blocks. Its
  // limit of 120 seconds leaves room for the 60-second way out above.
  QTimer::singleShot(0, [&] {
    TellUser(QStringLiteral("vyrplayer"), QStringLiteral("A message that waits for OK."));
    told = true;
  });
  ASSERT_TRUE(ServeUntil([&] { return told; }, std::chrono::seconds(120)));
  EXPECT_TRUE(signalled) << "the box never opened";
  EXPECT_FALSE(stuck) << "the box waited for OK after the signal";
  EXPECT_TRUE(gEndRequested);
  // The timer is still running here: a box opened by this call would be rejected once 60 seconds
  // have passed since the signal, and would set stuck, which is why stuck is checked again at the
  // end.
  TellUser(QStringLiteral("vyrplayer"), QStringLiteral("Told after the request: no box."));
  RunEventLoop();
  ShutDownShell();
  EXPECT_EQ(StoredValue().size(), 108) << "the preferences were stored";
  watch.stop();
  EXPECT_FALSE(stuck) << "a box opened after the request";
}
