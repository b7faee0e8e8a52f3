// A line too wide for its room breaks the same way in the karaoke window (its
// breaks measured in pixels) and on the terminal (in cells), given a room of
// the same number of characters: a monospaced font draws each one alike.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QFont>
#include <QFontMetricsF>

#include "karaoke/KarLayout.h"
#include "karaoke/TermKar.h"
#include "support/MemoryFile.h"
#include "support/TermRows.h"
#include "QtTestApp.h"

namespace {

// The terminal takes its indent and a column for the cursor off its width.
constexpr int kTerminalUsed = 3;

std::vector<std::string> WindowRows(const std::string& utf8, const QFontMetricsF& metrics, int room) {
  const QString line = QString::fromUtf8(utf8);
  // Half a character of slack: room characters fit, one more does not.
  const qreal width = (room + 0.5) * metrics.horizontalAdvance(QLatin1Char('M'));
  std::vector<int> breaks = BalancedBreaks(line, metrics, width);
  breaks.push_back(int(line.size()));
  std::vector<std::string> rows;
  int from = 0;
  for (int at : breaks) {
    rows.push_back(line.mid(from, at - from).trimmed().toStdString());
    from = at + 1;
  }
  return rows;
}

std::vector<std::string> TerminalRows(const std::string& line, int room) {
  MemoryFile out;
  TermKar display(out.File(), TermKar::Style::kAnsi, [] { return int64_t{0}; });
  display.SetColumns(room + kTerminalUsed);
  const std::string text = "\r\n" + line;
  display.SetText(KarStamp{}, text.data(), static_cast<int32_t>(text.size()));
  display.HiliteText(KarStamp{}, 2, 3);
  display.ShowHilitedText(KarStamp{});
  std::vector<std::string> rows;
  for (const ShownRow& row : ShownRows(out.Text())) {
    if (row.text.empty()) break;  // where the next line would be
    rows.push_back(row.text.substr(2));
  }
  return rows;
}

TEST(LineBreaks, TheWindowAndTheTerminalBreakALineAlike) {
  QtTestApp();
  QFont font(QStringLiteral("DejaVu Sans Mono"));
  font.setPixelSize(20);
  const QFontMetricsF metrics(font);
  struct Case {
    std::string line;
    int room;
    std::vector<std::string> rows;
  };
  for (const Case& c : {
           // Rows filled as far as they go would leave 24, 23 and 15 characters.
           Case{"Word of God, and in-ward Light, wake my spi-rit, clear my sight.", 24,
                {"Word of God, and", "in-ward Light, wake my", "spi-rit, clear my sight."}},
           // Only a trailing space overflows: no second row.
           Case{"find true love that will last forever ", 37, {"find true love that will last forever"}},
           // Two ways are as even: the earlier row takes more.
           Case{"(Oh, thunder only happens when it's raining.)", 24,
                {"(Oh, thunder only", "happens when", "it's raining.)"}},
           // 30 characters in 33 bytes: the room counts characters.
           Case{"Down by the river where the caf\u00e9 lights glow we danced \u00e9t\u00e9", 30,
                {"Down by the river where the", "caf\u00e9 lights glow we danced \u00e9t\u00e9"}},
       }) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(WindowRows(c.line, metrics, c.room), c.rows);
    EXPECT_EQ(TerminalRows(c.line, c.room), c.rows);
  }
}

}  // namespace
