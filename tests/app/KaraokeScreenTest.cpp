// The karaoke window on a 1280×720 screen, as a singer meets it: the first
// run's size and place, every line of the demo on one row in the window and
// full screen, a full screen with nothing to sing, the song in the title, the
// colour scheme chosen and kept. Also takes the README's pictures of the
// karaoke window (saved to $VYR_SCREENSHOT_DIR, else beside this program).
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include <QAction>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QFontMetrics>
#include <QHeaderView>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QSettings>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QTreeView>

#include "app/karaokewindow/KaraokeColours.h"
#include "app/karaokewindow/KaraokeFullScreen.h"
#include "app/karaokewindow/ScreenFit.h"
#include "karaoke/CWinKar.h"
#include "tests/app/OffscreenScreens.h"
#include "tests/app/ShellFixture.h"

using namespace shelltest;

namespace {

// The offscreen platform's one screen at 1280×720, set before the
// application exists.
const bool kScreenSet = UseOffscreenScreens({{"screen", QRect(0, 0, 1280, 720)}});

// A QSettings cannot be copied; returned like this, it is built directly in the caller's
// expression.
QSettings Store() { return QSettings(QSettings::NativeFormat, QSettings::UserScope, "TovelsMidiPlayer"); }

std::string Demo() { return std::string(VYR_EXAMPLES_DIR) + "/demo.kar"; }
// The demo's twelfth character is sung some six seconds into it, the
// fortieth some thirteen: room for that and a loaded machine.
constexpr std::chrono::seconds kSongTime(60);

// Sung text is known only by its colour: each fragment is a run of one format, and its length
// counts when its foreground is the current scheme's highlight. The scheme is asked each time, so
// the count holds after a change of colours.
int SungCharacters(const QTextEdit& edit) {
  int sung = 0;
  for (QTextBlock b = edit.document()->begin(); b.isValid(); b = b.next())
    for (auto it = b.begin(); !it.atEnd(); ++it)
      if (it.fragment().charFormat().foreground().color() == gKarDisplay->Colours().hilite) sung += it.fragment().length();
  return sung;
}

// Lines of words shown on more than one row.
int BrokenLines(const QTextEdit& edit) {
  // Each text block is one line of the song, and its layout tells how many rows it takes. Blank
  // blocks are passed over; a line of words with no rows laid out counts as broken too.
  int broken = 0;
  for (QTextBlock b = edit.document()->begin(); b.isValid(); b = b.next())
    broken += !b.text().trimmed().isEmpty() && b.layout()->lineCount() != 1;
  return broken;
}

QString ShotDir() {
  // The environment variable and the compile-time macro share a name; an unset or empty variable
  // falls back to the macro.
  const QByteArray dir = qgetenv("VYR_SCREENSHOT_DIR");
  return dir.isEmpty() ? QString(VYR_SCREENSHOT_DIR) : QString::fromLocal8Bit(dir);
}

class KaraokeScreenTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    // A fatal failure in SetUp keeps the test body from running, so no size below is judged on
    // some other screen.
    ASSERT_TRUE(kScreenSet) << "a platform other than offscreen was asked for";
    // Confirms that the platform really took up the screen described in the file.
    ASSERT_EQ(QGuiApplication::primaryScreen()->geometry().size(), QSize(1280, 720));
  }
  static QTextEdit& Lyrics() { return *gKaraokeDialog->LyricsControl(); }
};

}  // namespace

TEST_F(KaraokeScreenTest, AFirstRunTakesHalfTheScreenBesideTheMainWindowAndSingsInWholeLines) {
  EXPECT_EQ(gKaraokeDialog->size(), QSize(640, 360));
  EXPECT_FALSE(gKaraokeDialog->frameGeometry().intersects(gMainDialog->frameGeometry()));
  EXPECT_TRUE(QRect(0, 0, 1280, 720).contains(gKaraokeDialog->geometry()));
  EXPECT_EQ(gKaraokeDialog->windowTitle(), QString("VYR Karaoke"));

  OpenSong(Demo());
  EXPECT_EQ(gKaraokeDialog->windowTitle(), QString::fromUtf8("Twinkle, Twinkle, Little Star \u2014 VYR Karaoke"));
  ASSERT_TRUE(ServeUntil([] { return SungCharacters(Lyrics()) >= 12; }, kSongTime));
  EXPECT_EQ(BrokenLines(Lyrics()), 0);
  EXPECT_EQ(gKarDisplay->ShownPixelSize(), 37) << "the first-run 28 points, all of it";
  EXPECT_TRUE(gKaraokeDialog->grab().toImage().save(ShotDir() + "/karaoke-window.png"));
}

TEST_F(KaraokeScreenTest, FullScreenGrowsTheLyricsWithoutBreakingALine) {
  OpenSong(Demo());
  ASSERT_TRUE(ServeUntil([] { return SungCharacters(Lyrics()) >= 12; }, kSongTime));
  const int windowPixels = gKarDisplay->ShownPixelSize();
  SetKaraokeFullScreen(true);
  ASSERT_TRUE(ServeUntil([] { return Lyrics().viewport()->width() == 1280; }));
  ASSERT_TRUE(ServeUntil([] { return SungCharacters(Lyrics()) >= 40; }, kSongTime));
  EXPECT_EQ(BrokenLines(Lyrics()), 0);
  EXPECT_GT(gKarDisplay->ShownPixelSize(), windowPixels * 3 / 2);
  EXPECT_FALSE(gKaraokeDialog->findChild<QLabel*>("fullScreenHint")->isVisible()) << "words are shown";
  EXPECT_TRUE(gKaraokeDialog->grab().toImage().save(ShotDir() + "/karaoke-full-screen.png"));
  SetKaraokeFullScreen(false);
  ASSERT_TRUE(ServeUntil([] { return Lyrics().viewport()->width() == 640; }));
  EXPECT_EQ(gKarDisplay->ShownPixelSize(), windowPixels);
}

TEST_F(KaraokeScreenTest, FullScreenWithNothingToSingSaysHowToOpenASongAndLeave) {
  SetKaraokeFullScreen(true);
  const QLabel* hint = gKaraokeDialog->findChild<QLabel*>("fullScreenHint");
  ASSERT_NE(hint, nullptr);
  ASSERT_TRUE(ServeUntil([&] { return hint->isVisible(); }));
  EXPECT_TRUE(hint->text().contains("VYR Karaoke"));
  EXPECT_TRUE(hint->text().contains("Ctrl+O"));
  EXPECT_TRUE(hint->text().contains("Esc"));
  OpenSong(Demo());
  EXPECT_TRUE(ServeUntil([&] { return !hint->isVisible(); })) << "the titles are shown";
  SetKaraokeFullScreen(false);
}

TEST_F(KaraokeScreenTest, ASongWithoutTitlesIsNamedByItsFile) {
  const std::string path = WriteFile("Yesterday.mid", LongSong(60));
  OpenSong(path);
  EXPECT_EQ(gKaraokeDialog->windowTitle(), QString::fromUtf8("Yesterday \u2014 VYR Karaoke"));
}

TEST_F(KaraokeScreenTest, TheColourSchemeIsChosenFromTheMenuAndKeptBesideTheRecord) {
  EXPECT_STREQ(gKarDisplay->Colours().name, "Classic");
  QAction* highContrast = nullptr;
  for (QAction* a : gKaraokeDialog->actions())
    if (QAction* entry = a->menu() ? a->menu()->findChild<QAction*>("colours1") : nullptr) highContrast = entry;
  ASSERT_NE(highContrast, nullptr);
  EXPECT_EQ(highContrast->text(), QString("High contrast"));
  highContrast->trigger();
  EXPECT_STREQ(gKarDisplay->Colours().name, "High contrast");
  EXPECT_EQ(Lyrics().palette().color(QPalette::Base), QColor(0, 0, 0));
  StopShell();
  EXPECT_EQ(Store().value("karaokeColours").toString(), QString("High contrast"));
  EXPECT_EQ(Store().value("vyrmain").toByteArray().size(), 108) << "the record stays as it is";

  StartShell();
  EXPECT_STREQ(gKarDisplay->Colours().name, "High contrast");
  EXPECT_TRUE(highContrast != nullptr);
}

// The lyrics fill the window: a right click on them gives one menu with the
// colour schemes and the encoding, and a scheme chosen there is used.
TEST_F(KaraokeScreenTest, ARightClickOnTheLyricsOffersTheColoursAndTheEncoding) {
  OpenSong(Demo());
  QWidget* viewport = Lyrics().viewport();
  const QPoint at = viewport->rect().center();
  QContextMenuEvent click(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
  QCoreApplication::sendEvent(viewport, &click);
  QMenu* menu = Lyrics().findChild<QMenu*>();
  ASSERT_NE(menu, nullptr) << "no menu on the lyrics";
  ASSERT_TRUE(ServeUntil([&] { return menu->isVisible(); }));
  QMenu* colours = nullptr;
  QMenu* encodings = nullptr;
  for (QAction* a : menu->actions()) {
    if (a->text() == "Colours") colours = a->menu();
    if (a->text() == "Encoding") encodings = a->menu();
  }
  ASSERT_NE(colours, nullptr);
  ASSERT_NE(encodings, nullptr);
  ASSERT_FALSE(encodings->actions().isEmpty());
  const QString automatic = encodings->actions().front()->text();
  EXPECT_TRUE(automatic.startsWith("Automatic (")) << automatic.toStdString();
  EXPECT_TRUE(encodings->actions().front()->isChecked());
  QStringList schemes;
  for (QAction* a : colours->actions()) schemes << a->text();
  EXPECT_EQ(schemes, QStringList({"Classic", "High contrast", "Dark on light"}));
  colours->actions().at(2)->trigger();
  menu->close();
  EXPECT_STREQ(gKarDisplay->Colours().name, "Dark on light");
  EXPECT_EQ(Lyrics().palette().color(QPalette::Base), QColor(Qt::white));
  ChooseColours(gKarDisplay, 0);
}

TEST(FirstRunKaraokeSize, HalfTheWidthAt16To9NoTallerThanHalfTheHeight) {
  struct Case {
    QRect area;
    QSize size;
  };
  // Width decides unless the height would pass half the area's: for 2560x720, half the width is
  // 1280 and would need 720, so the height is held to 360 and the width becomes 640. For 800x1280,
  // 400 wide needs only 225, well under 640.
  const Case cases[] = {
      {{0, 0, 1280, 720}, {640, 360}},
      {{0, 0, 1920, 1080}, {960, 540}},
      {{0, 0, 2560, 720}, {640, 360}},  // a wide, low screen: half its height
      {{0, 0, 800, 1280}, {400, 225}},  // a screen turned upright
  };
  for (const Case& c : cases) EXPECT_EQ(FirstRunKaraokeSize(c.area), c.size) << c.area.width() << "x" << c.area.height();
}

// Long names with a shared beginning, as karaoke collections have them, stay
// readable and apart: the Open dialog shows the details at seven tenths of the
// screen, each name whole in its column.
TEST_F(KaraokeScreenTest, TheOpenDialogShowsLongNamesWhole) {
  const std::string dir = FileDir() + "/collection";
  mkdir(FileDir().c_str(), 0700);
  mkdir(dir.c_str(), 0700);
  const QStringList names = {QString::fromUtf8("Детские песни из мультфильмов - Чунга-Чанга (минус) 01.kar"),
                             QString::fromUtf8("Детские песни из мультфильмов - Чунга-Чанга (минус) 02.kar")};
  for (const QString& name : names) WriteFile("collection/" + name.toStdString(), LongSong(60));
  OpenSong((dir + "/" + names[0].toStdString()));  // the dialog starts in its folder

  QSize size;
  QStringList shown;
  int nameColumn = 0, widest = 0;
  AnswerModal<QFileDialog>([&](QFileDialog* dialog) {
    size = dialog->size();
    auto* details = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
    if (details && dialog->viewMode() == QFileDialog::Detail) {
      ServeUntil([&] { return details->isVisible() && details->model()->rowCount(details->rootIndex()) == 2; });
      nameColumn = details->header()->sectionSize(0);
      const QFontMetrics metrics(details->font());
      for (int row = 0; row < details->model()->rowCount(details->rootIndex()); ++row) {
        const QModelIndex index = details->model()->index(row, 0, details->rootIndex());
        shown << index.data().toString();
        // Room for the icon and the margins beside the text.
        widest = std::max(widest, metrics.horizontalAdvance(index.data().toString()) + details->iconSize().width() + 16);
      }
      EXPECT_EQ(details->textElideMode(), Qt::ElideMiddle) << "a name still too long keeps its end";
    }
    dialog->reject();
  });
  Button(MainControl::kOpen)->click();
  EXPECT_GE(size.width(), 1280 * 7 / 10) << size.width();
  EXPECT_GE(size.height(), 720 * 7 / 10 - 50) << size.height();  // an available area less any panel
  EXPECT_LE(size.width(), 1280);
  shown.sort();
  EXPECT_EQ(shown, names);
  EXPECT_GE(nameColumn, widest) << "the names are cut";
}

