// The karaoke screen laid out as a singer needs it, at the window's first-run
// size and full screen on a 1280×720 screen: every line on one row (or, when
// too long even in the smallest readable size, in even parts of several
// words), and while the song is sung, the sung line and the next one in
// view, across paragraph changes, with no line cut at the top edge and none
// showing cut at the bottom.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QVariantAnimation>

#include "karaoke/CWinKar.h"
#include "karaoke/KarLayout.h"
#include "karaoke/LogFontQt.h"
#include "songload/SongLoader.h"
#include "tests/karaoke/KarEngineFixture.h"
#include "tests/karaoke/QtTestApp.h"

namespace {

struct Row {
  int top, bottom;
  bool blank;
  int first;
};

std::vector<Row> RowsOf(const QTextDocument& doc) {
  std::vector<Row> rows;
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
    const QTextLayout* layout = b.layout();
    for (int i = 0; i < layout->lineCount(); ++i) {
      const QRectF r = layout->lineAt(i).rect().translated(layout->position());
      rows.push_back({int(std::floor(r.top())), int(std::ceil(r.bottom())), b.text().trimmed().isEmpty(),
                      b.position() + layout->lineAt(i).textStart()});
    }
  }
  return rows;
}

// Document position of the last character in the highlight colour; -1 when none.
int LastSung(const QTextDocument& doc) {
  int last = -1;
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
    for (auto it = b.begin(); !it.atEnd(); ++it)
      if (it.fragment().charFormat().foreground().color() == CWinKar::kHiliteColor)
        last = it.fragment().position() + it.fragment().length() - 1;
  return last;
}

// Where the view is going: the end of a scroll under way, else where it is.
int Destination(QTextEdit& edit) {
  auto* scroll = edit.findChild<QVariantAnimation*>();
  if (scroll && scroll->state() == QAbstractAnimation::Running) return scroll->endValue().toInt();
  return edit.verticalScrollBar()->value();
}

int WordCount(const QString& s) { return int(s.split(QLatin1Char(' '), Qt::SkipEmptyParts).size()); }

// A song whose second paragraph is one marked line of 97 characters.
smf::Bytes LongLineSong() {
  std::vector<std::string> syllables = {"\\Twin", "kle, ", "twin", "kle, ", "lit", "tle ", "star, ",
                                        "/How ", "I ", "won", "der ", "what ", "you ", "are! "};
  const std::string longLine =
      "When the night is long and every star is gone I will still be singing softly to the morning light";
  EXPECT_EQ(longLine.size(), 97u);
  std::string word;
  bool first = true;
  for (char c : longLine + " ") {
    word += c;
    if (c != ' ') continue;
    syllables.push_back((first ? "\\" : "") + word);
    first = false;
    word.clear();
  }
  for (const char* s : {"/Up ", "a", "bove ", "the ", "world ", "so ", "high."}) syllables.push_back(s);
  return kartest::Format1({"@KMIDI KARAOKE FILE", "@TLong Lines"}, syllables);
}

struct Screen {
  const char* name;
  QSize size;
  int largestPixels;
};

class KaraokeLayout : public KarEngineFixture {
 protected:
  void SetUp() override {
    QtTestApp();
    KarEngineFixture::SetUp();
  }

  // Checks every screen of the song at the given window size: the lines'
  // rows, and the view after each syllable.
  void SingThrough(IndSong* song, const Screen& screen) {
    QTextEdit edit;
    edit.resize(screen.size);
    edit.setFrameStyle(QFrame::NoFrame);
    CWinKar window(&edit);
    LOGFONTA font{};
    font.lfHeight = -screen.largestPixels;
    std::snprintf(font.lfFaceName, sizeof font.lfFaceName, "%s", "DejaVu Sans");
    window.SetFont(font);
    edit.show();
    kar->SetDisplay(&window);
    kar->Reset();
    CheckRows(edit, window, screen, "the first screen");
    const int32_t records = song->mKarVirtualTrack->mNEvents;
    QString lastText;
    std::set<int> sizes;  // of the screens of words
    for (int32_t i = 0; i < records; ++i) {
      Queue(song, i);
      kar->Flush();
      SCOPED_TRACE("after syllable " + std::to_string(i));
      if (edit.toPlainText() != lastText) {
        lastText = edit.toPlainText();
        CheckRows(edit, window, screen, lastText.toStdString());
        sizes.insert(window.ShownPixelSize());
      }
      CheckView(edit);
    }
    EXPECT_EQ(sizes.size(), 1u) << "the size changes from screen to screen: " << sizes.size() << " sizes";
    kar->SetDisplay(nullptr);
  }

  static void CheckRows(QTextEdit& edit, const CWinKar& window, const Screen& screen, const std::string& what) {
    SCOPED_TRACE(what);
    const KarSizeRange range = SizeRangeFor(screen.largestPixels);
    EXPECT_LE(window.ShownPixelSize(), range.largest);
    EXPECT_GE(window.ShownPixelSize(), range.smallest);
    const std::vector<Row> rows = RowsOf(*edit.document());
    // The words centred in the height when they fit it.
    const auto first = std::find_if(rows.begin(), rows.end(), [](const Row& r) { return !r.blank; });
    const auto last = std::find_if(rows.rbegin(), rows.rend(), [](const Row& r) { return !r.blank; });
    const int height = edit.viewport()->height();
    if (first != rows.end() && last->bottom - first->top <= height) {
      EXPECT_NEAR(first->top, height - last->bottom, 2) << "not centred in the height";
    }
    // A line's height: the step between two lines of one row each.
    int lineStep = 0;
    for (QTextBlock b = edit.document()->begin(); b.isValid() && !lineStep; b = b.next())
      if (!b.text().trimmed().isEmpty() && b.layout()->lineCount() == 1 && b.next().isValid() &&
          !b.next().text().trimmed().isEmpty())
        lineStep = qRound(b.next().layout()->position().y() - b.layout()->position().y());
    for (QTextBlock b = edit.document()->begin(); b.isValid(); b = b.next()) {
      const QStringList parts = b.text().split(QChar::LineSeparator);
      SCOPED_TRACE(b.text().toStdString());
      // One row for each part: no break but those at the chosen words.
      EXPECT_EQ(b.layout()->lineCount(), parts.size());
      if (parts.size() == 1) continue;
      // Its rows closer together than two lines: a continuation; the next
      // line where it would be after a line of one row.
      const QTextLayout* layout = b.layout();
      const qreal rowStep = layout->lineAt(1).y() - layout->lineAt(0).y();
      if (lineStep > 0) {
        EXPECT_LT(rowStep, lineStep * 0.9) << "a continuation looks like a line of its own";
      }
      if (b.next().isValid() && !b.next().text().trimmed().isEmpty()) {
        const qreal lastRow = layout->position().y() + layout->lineAt(layout->lineCount() - 1).y();
        const qreal toNext = b.next().layout()->position().y() - lastRow;
        EXPECT_GT(toNext, rowStep * 1.1) << "the next line as close as a continuation";
      }
      // Broken only when the smallest size could not hold it, into parts of
      // several words, none much longer than another.
      EXPECT_EQ(window.ShownPixelSize(), range.smallest);
      for (const QString& part : parts) {
        EXPECT_GE(WordCount(part), 2) << part.toStdString();
        EXPECT_LE(std::abs(part.size() - b.text().size() / int(parts.size())), b.text().size() / 5) << part.toStdString();
      }
    }
  }

  static void CheckView(QTextEdit& edit) {
    const std::vector<Row> rows = RowsOf(*edit.document());
    const int sungAt = LastSung(*edit.document());
    if (sungAt < 0) return;
    std::size_t sung = 0;
    while (sung + 1 < rows.size() && rows[sung + 1].first <= sungAt) ++sung;
    std::size_t next = sung + 1;
    while (next < rows.size() && rows[next].blank) ++next;
    const int top = Destination(edit);
    const int bottom = top + edit.viewport()->height();
    EXPECT_GE(rows[sung].top, top) << "the sung line is above the view";
    EXPECT_LE(rows[sung].bottom, bottom) << "the sung line is below the view";
    if (next < rows.size()) {
      EXPECT_LE(rows[next].bottom, bottom) << "the next line is out of view";
    }
    const QWidget* cover = edit.findChild<QWidget*>(QStringLiteral("cutLineCover"));
    ASSERT_NE(cover, nullptr);
    for (const Row& r : rows) {
      if (r.blank) continue;
      // Rows are rounded out to whole pixels: neighbours may share one.
      EXPECT_FALSE(r.top < top && r.bottom > top + 1) << "a line is cut by the top edge";
      if (r.top < bottom - 1 && r.bottom > bottom) {
        EXPECT_TRUE(cover->isVisible()) << "a line is cut by the bottom edge";
        EXPECT_LE(cover->geometry().top(), r.top - top) << "the cover leaves part of a cut line";
      }
    }
  }
};

// The first-run window on a 1280×720 screen (half its width, 16:9) in the
// first-run 28-point font, and the screen itself in the font grown with it.
const Screen kScreens[] = {
    {"first run", {640, 360}, 37},
    {"full screen", {1280, 720}, 74},
};

}  // namespace

TEST_F(KaraokeLayout, SongsAtFirstRunAndFullScreen) {
  struct Song {
    const char* name;
    std::unique_ptr<IndSong> song;
  };
  std::vector<Song> songs;
  songs.push_back({"demo", LoadSongFromFile(VYR_EXAMPLES_DIR "/demo.kar").song});
  songs.push_back({"a 97-character line", smf::Load(LongLineSong()).song});
  // Short lines, then lines three times as long: one size for both.
  songs.push_back({"short and long lines",
                   smf::Load(kartest::Format1({"@KMIDI KARAOKE FILE", "@TShort and Long"},
                                              {"\\Oh ", "la ", "la", "/Sing ", "it", "\\When ", "the ", "night ", "is ",
                                               "long ", "and ", "dark", "/Sing ", "it ", "to ", "the ", "morn", "ing"}))
                       .song});
  for (Song& s : songs) {
    ASSERT_TRUE(s.song) << s.name;
    IndSong* song = Open(std::move(s.song));
    for (const Screen& screen : kScreens) {
      SCOPED_TRACE(std::string(s.name) + ", " + screen.name);
      SingThrough(song, screen);
    }
  }
}

TEST_F(KaraokeLayout, ABlankLineBetweenFormat0VersesIsAGapNotARow) {
  IndSong* song = Open(kartest::Format0({"Twin", "kle twin", "kle lit", "tle star\r", "How I won", "der what you are\r",
                                         "\r", "Up a", "bove the world\r", "Like a dia", "mond in the sky\r"}));
  // Small enough that the verses scroll past.
  SingThrough(song, {"a small window", {320, 150}, 28});

  QTextEdit edit;
  edit.resize(320, 150);
  CWinKar window(&edit);
  edit.show();
  kar->SetDisplay(&window);
  kar->Reset();
  const std::vector<Row> rows = RowsOf(*edit.document());
  int blankRows = 0;
  for (std::size_t i = 1; i + 1 < rows.size(); ++i)
    if (rows[i].blank) {
      ++blankRows;
      // What it moves the next line down, against what a line of words does.
      EXPECT_LT(rows[i + 1].top - rows[i].top, (rows[i].top - rows[i - 1].top) / 2);
    }
  EXPECT_EQ(blankRows, 1);
  kar->SetDisplay(nullptr);
}

TEST(KarLayout, BalancedBreaksSplitNearTheMiddle) {
  QtTestApp();
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(20);
  const QFontMetricsF m(font);
  const QString line = QStringLiteral("Twinkle, twinkle, little star, how I wonder what you are");
  const qreal total = m.horizontalAdvance(line);
  EXPECT_TRUE(BalancedBreaks(line, m, total + 1).empty());
  const std::vector<int> two = BalancedBreaks(line, m, total * 0.6);
  ASSERT_EQ(two.size(), 1u);
  EXPECT_EQ(line.left(two[0]), QStringLiteral("Twinkle, twinkle, little star,"));
  EXPECT_EQ(BalancedBreaks(line, m, total * 0.4).size(), 2u);
  EXPECT_TRUE(BalancedBreaks(QStringLiteral("Supercalifragilistic"), m, 10).empty()) << "no space to break at";
}
