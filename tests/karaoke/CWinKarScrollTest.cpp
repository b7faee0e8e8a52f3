// The sung line stays in view: a format-0 song shows its whole lyrics and a
// format-1 paragraph may be taller than the window; the display scrolls.
#include <gtest/gtest.h>

#include <string>

#include <QScrollBar>
#include <QTextCursor>
#include <QTextEdit>

#include "karaoke/CWinKar.h"
#include "karaoke/LogFont.h"
#include "tests/karaoke/QtTestApp.h"
#include "tests/karaoke/ScrollWait.h"

namespace {

// Text as the karaoke engine shows it: CR LF, then lines of numbered words.
std::string Lines(int count) {
  std::string text = "\r\n";
  for (int i = 0; i < count; ++i) text += "line " + std::to_string(i) + " of the song\r\n";
  return text;
}

// Byte offset of line i of Lines(): first letter of its text.
int16_t LineOffset(int i) {
  std::string before = Lines(i);
  return static_cast<int16_t>(before.size());
}

// The rectangle, in viewport coordinates, of the characters from..to of the document.
QRect RangeRect(QTextEdit& edit, int from, int to) {
  QTextCursor c(edit.document());
  c.setPosition(from);
  const QRect a = edit.cursorRect(c);
  c.setPosition(to);
  return a.united(edit.cursorRect(c));
}

}  // namespace

TEST(CWinKarScroll, HighlightFarDownIsBroughtIntoViewWithTheNextLine) {
  QtTestApp();
  struct Case {
    const char* name;
    int lines;
    int pointSize;
    QSize window;
  };
  const Case cases[] = {
      {"format 0: the whole lyrics of a long song", 120, 12, {400, 200}},
      {"format 1: a tall paragraph, a large font, a small window", 14, 36, {300, 160}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QTextEdit edit;
    CWinKar kar(&edit);
    LOGFONTA font{};
    font.lfHeight = -c.pointSize * 96 / 72;
    std::snprintf(font.lfFaceName, sizeof font.lfFaceName, "%s", "DejaVu Sans");
    kar.SetFont(font);
    edit.resize(c.window);
    edit.show();
    const std::string text = Lines(c.lines);
    kar.SetText(text.data(), int32_t(text.size()));
    QScrollBar* bar = edit.verticalScrollBar();
    ASSERT_EQ(bar->value(), 0);

    for (int line : {c.lines / 2, c.lines - 3, 2}) {
      SCOPED_TRACE(line);
      const int16_t at = LineOffset(line);
      kar.HiliteText(at, at + 4);  // "line"
      const int before = bar->value();
      kar.ShowHilitedText();
      // Smoothly: the scroll starts where the view was, not at its end.
      EXPECT_EQ(bar->value(), before);
      ASSERT_TRUE(FinishScrolling(edit));
      // Document positions: the opening CR LF is one break, each line adds its text and a break.
      const int docAt = at - 1 - line;
      const QRect sung = RangeRect(edit, docAt, docAt + 4);
      const int height = edit.viewport()->height();
      EXPECT_GE(sung.top(), 0);
      EXPECT_LE(sung.bottom(), height);
      // The next line is in view below it.
      EXPECT_LE(sung.bottom() + sung.height(), height + 1);
    }
  }
}

TEST(CWinKarScroll, NoScrollWhileTheSungLineIsInView) {
  QtTestApp();
  QTextEdit edit;
  CWinKar kar(&edit);
  edit.resize(400, 300);
  edit.show();
  const std::string text = Lines(60);
  kar.SetText(text.data(), int32_t(text.size()));
  kar.HiliteText(LineOffset(1), LineOffset(1) + 4);
  kar.ShowHilitedText();
  ASSERT_TRUE(FinishScrolling(edit));
  EXPECT_EQ(edit.verticalScrollBar()->value(), 0);
  EXPECT_GT(edit.verticalScrollBar()->maximum(), 0);
}
