// Dialog units, the windows' layout built from them, and the command line.
#include <filesystem>

#include <QFrame>
#include <QLabel>
#include <QSlider>

#include "app/mainwindow/AboutDialog.h"
#include "app/CommandLine.h"
#include "app/DialogUnits.h"
#include "tests/app/ShellFixture.h"
#include "tests/app/ShownText.h"

using namespace shelltest;

// Positions and sizes are each rounded on their own, to the nearest pixel, x and w by units.x / 4
// and y and h by units.y / 8. The last case shows it: y 47 gives 76 and h 21 gives 34, so the
// bottom lies at 110, while rounding the edge itself (68 * 13 / 8 = 110.5) would give 111.
TEST(DialogUnits, ConvertByQuarterCharacterWidthAndEighthHeightRounded) {
  const DialogBaseUnits units{6, 13};
  struct Case {
    int x, y, w, h;
    QRect px;
  };
  const Case cases[] = {
      {0, 0, 0, 0, QRect(0, 0, 0, 0)},
      {4, 8, 40, 14, QRect(6, 13, 60, 23)},   // 14 * 13 / 8 = 22.75
      {2, 2, 40, 14, QRect(3, 3, 60, 23)},    // 2 * 13 / 8 = 3.25
      {79, 47, 100, 21, QRect(119, 76, 150, 34)},  // 118.5 rounds up; 76.375; 34.125
  };
  for (const Case& c : cases) EXPECT_EQ(DluToPixels(units, c.x, c.y, c.w, c.h), c.px) << c.x << "," << c.y;
}

TEST(DialogUnits, TheDialogFontIsTheApplicationFontAtEightPoints) {
  // A plain TEST has no ShellTest fixture behind it, and fonts and their metrics need an
  // application object, so this call comes before DialogFont.
  QtTestApp();
  const QFont f = DialogFont();
  EXPECT_EQ(f.pointSize(), 8);
  EXPECT_EQ(f.family(), QApplication::font().family());
  const DialogBaseUnits units = BaseUnitsOf(f);
  EXPECT_GT(units.x, 2);
  EXPECT_GT(units.y, units.x);
}

// The program's name is dropped and the rest joined. Quote marks and double spaces inside an
// argument come through unchanged; only the gap between two arguments is filled, with one space.
TEST(CommandLine, ArgumentsAreJoinedWithSingleSpacesAndKeptAsTheyAre) {
  struct Case {
    std::vector<const char*> argv;
    std::string path;
  };
  const Case cases[] = {
      {{"vyrplayer"}, ""},
      {{"vyrplayer", "/music/song.kar"}, "/music/song.kar"},
      {{"vyrplayer", "/music/My", "Song.mid"}, "/music/My Song.mid"},
      {{"vyrplayer", "\"/music/My Song.mid\""}, "\"/music/My Song.mid\""},
      {{"vyrplayer", "a  b"}, "a  b"},
  };
  // The vector holds no closing null pointer, so the count passed here is the only end the callee
  // may rely on.
  for (const Case& c : cases)
    EXPECT_EQ(CommandLinePath(static_cast<int>(c.argv.size()), c.argv.data()), c.path);
}

// Several arguments are several songs, unless joined they name a file: a path
// with spaces given unquoted still opens.
TEST(CommandLine, SeveralArgumentsAreSeveralSongsUnlessJoinedTheyNameAFile) {
  const std::string dir = NewPrivateSubdir();
  const std::string spaced = dir + "/My Song.mid";
  // The temporary stream is closed at the end of this statement, so the file is on disk before any
  // case runs. Its content is only a stub, since the test compares paths and plays nothing.
  std::ofstream(spaced) << "MThd";
  // Named strings, because the argv entries below are c_str() pointers into them and must stay
  // valid until the loop is over.
  const std::string first = dir + "/My", second = "Song.mid";
  struct Case {
    std::vector<const char*> argv;
    std::vector<std::string> songs;
  };
  // The last two cases differ only in the disk: "/music/a.kar /music/b.mid" names no file and
  // stays two songs, while first and second joined by a space are exactly the file written above.
  const Case cases[] = {
      {{"vyrplayer"}, {}},
      {{"vyrplayer", "/music/a b.kar"}, {"/music/a b.kar"}},
      {{"vyrplayer", "/music/a.kar", "/music/b.mid"}, {"/music/a.kar", "/music/b.mid"}},
      {{"vyrplayer", first.c_str(), second.c_str()}, {spaced}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CommandLineSongs(static_cast<int>(c.argv.size()), c.argv.data()), c.songs);
}

TEST_F(ShellTest, TheMainWindowIsLaidOutFromItsTemplate) {
  const DialogBaseUnits units = BaseUnitsOf(DialogFont());
  EXPECT_EQ(gMainDialog->windowTitle(), "Tovel's MIDI Player");
  // The template's 72 units, and the row of the singer's controls under them.
  EXPECT_EQ(gMainDialog->size(), DluToPixels(units, 0, 0, 219, 92).size());
  // Positions and sizes are in dialog units, so the expected pixels follow whatever font the
  // platform supplies. A null text marks a control that is not a push button.
  struct Control {
    int id;
    const char* text;
    int x, y, w, h;
  };
  const Control controls[] = {
      {201, "Open ...", 2, 2, 40, 14}, {203, "About ...", 2, 18, 40, 14}, {204, "Karaoke", 2, 40, 40, 14},
      {205, "Font ...", 2, 56, 40, 14}, {101, "Play", 57, 28, 40, 14},    {102, "Stop", 109, 28, 40, 14},
      {105, "Pause", 161, 28, 40, 14},  {103, nullptr, 50, 6, 160, 9},    {106, nullptr, 79, 47, 100, 21},
      {202, nullptr, 44, 2, 174, 20},   {206, nullptr, 44, 24, 174, 46},
  };
  for (const Control& c : controls) {
    // Puts the control's id in the message of a failure inside the loop, which would otherwise not
    // tell which row failed.
    SCOPED_TRACE(c.id);
    QWidget* w = gMainDialog->Control(c.id);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->geometry(), DluToPixels(units, c.x, c.y, c.w, c.h));
    if (c.text) {
      EXPECT_EQ(qobject_cast<QPushButton*>(w)->text(), c.text);
    }
  }
  EXPECT_EQ(qobject_cast<QFrame *>(gMainDialog->Control(MainControl::kTopFrame))->frameShadow(), QFrame::Sunken);
  EXPECT_EQ(qobject_cast<QSlider *>(gMainDialog->Control(MainControl::kSlider))->orientation(), Qt::Horizontal);
  EXPECT_EQ(gKaraokeDialog->windowTitle(), "VYR Karaoke");
  EXPECT_FALSE(gMainDialog->windowIcon().isNull());
  EXPECT_FALSE(gKaraokeDialog->windowIcon().isNull());
}

TEST_F(ShellTest, ThePathOnLine103IsPlainText) {
  // The name holds tags that Qt's automatic text format would take for markup, so a label left on
  // that format would lose them from the path.
  const std::string path = WriteFile("<b>bold<b>.mid", LongSong(60));
  OpenSong(path);
  auto *line = qobject_cast<QLabel *>(gMainDialog->Control(MainControl::kLine));
  EXPECT_EQ(line->textFormat(), Qt::PlainText);
  // A tooltip has no plain-text setting and Qt guesses its format, so the comparison is made
  // through ShownAuto, not on the raw string.
  EXPECT_EQ(ShownAuto(line->toolTip()).toStdString(), path);
  EXPECT_EQ(gMainDialog->Line().toStdString(), path);
}

TEST_F(ShellTest, ALongPathShowsItsEndAndTheTitleNamesTheSong) {
  const std::string source = WriteFile("source.mid", LongSong(60));
  // One folder name of 120 characters makes the path too wide for the label while staying within
  // the usual 255-byte limit for a name.
  const std::string dir = FileDir() + "/" + std::string(120, 'd');
  // mkdir makes a single level and copy_file makes no folders, so the source is written first,
  // then this folder made, then the song copied in.
  mkdir(dir.c_str(), 0700);
  const std::string path = dir + "/always.mid";
  std::filesystem::copy_file(source, path);
  OpenSong(path);
  auto *line = qobject_cast<QLabel *>(gMainDialog->Control(MainControl::kLine));
  const QString shown = line->text();
  EXPECT_TRUE(shown.endsWith("/always.mid")) << shown.toStdString();
  EXPECT_TRUE(shown.startsWith(QChar(0x2026))) << shown.toStdString();  // an ellipsis where the start was
  // Measured with the label's own font: the shortened text, ellipsis included, has to fit the
  // label's width.
  EXPECT_LE(line->fontMetrics().horizontalAdvance(shown), line->width());
  EXPECT_EQ(line->toolTip().toStdString(), path);
  // Without karaoke titles the file's name stands for the song.
  EXPECT_EQ(gMainDialog->windowTitle(), QString::fromUtf8("always \u2014 Tovel's MIDI Player"));
}
