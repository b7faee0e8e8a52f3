// The terminal display: its two styles on hand-made calls.
#include "karaoke/TermKar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Handles.h"
#include "support/MemoryFile.h"
#include "support/TermRows.h"

namespace {

void Set(TermKar& display, const std::string& text) {
  display.SetText(KarStamp{}, text.data(), static_cast<int32_t>(text.size()));
}

const std::string kParagraph = "\r\nHello world\r\nNext line\r\n\r\n(Then this)";

// 97 characters in 100 bytes.
const std::string kLong =
    "Down by the river where the caf\u00e9 lights glow we danced \u00e9t\u00e9 and hiver until the morning came to go";

std::string Joined(const std::vector<ShownRow>& rows, size_t count, std::string ShownRow::*part) {
  std::string joined;
  for (size_t r = 0; r < count; ++r) {
    const std::string& text = rows[r].*part;
    joined += (r > 0 && !text.empty() ? " " : "") + text.substr(text.compare(0, 2, "  ") == 0 ? 2 : 0);
  }
  return joined;
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

}  // namespace

TEST(TermKarPlain, EachLinePrintedOnceWhenItsFirstSyllableIsSungWithItsTime) {
  MemoryFile out;
  int64_t now = 0;
  TermKar display(out.File(), TermKar::Style::kPlain, [&] { return now; });
  Set(display, kParagraph);
  struct Call {
    int16_t start, end;
    int64_t us;
  };
  // Hello, world, then Next, line: two lines printed, at their first syllables.
  for (const Call& c : {Call{2, 7, 2'400'000}, Call{8, 13, 3'000'000}, Call{15, 19, 61'250'000},
                        Call{20, 24, 62'000'000}}) {
    now = c.us;
    display.HiliteText(KarStamp{}, c.start, c.end);
    display.ShowHilitedText(KarStamp{});
  }
  EXPECT_EQ(out.Text(), "[0:02.40] Hello world\n[1:01.25] Next line\n");
}

TEST(TermKarPlain, CrossingOrEmptyRangesAndClearedTextsPrintNothing) {
  MemoryFile out;
  TermKar display(out.File(), TermKar::Style::kPlain, [] { return int64_t{0}; });
  Set(display, kParagraph);
  display.HiliteText(KarStamp{}, 7, 3);  // an all-blank syllable: positions cross
  display.ShowHilitedText(KarStamp{});
  display.HiliteText(KarStamp{}, 4, 4);
  display.ShowHilitedText(KarStamp{});
  display.ClearText(KarStamp{});
  display.HiliteText(KarStamp{}, 2, 7);
  display.ShowHilitedText(KarStamp{});
  EXPECT_EQ(out.Text(), "");
  // The text kept for the karaoke engine stays through ClearText.
  Handle kept = display.GetTextHandle();
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(*kept), GetHandleSize(kept)), kParagraph);
}

TEST(TermKarPlain, TitlesAndLyricsInWindows1252ComeOutAsUtf8) {
  MemoryFile out;
  TermKar display(out.File(), TermKar::Style::kPlain, [] { return int64_t{0}; });
  display.ShowTitles({"Caf\xe9 \x93song\x94"});
  Set(display, "\r\nD\xe9j\xe0 vu");
  display.HiliteText(KarStamp{}, 2, 5);
  display.ShowHilitedText(KarStamp{});
  EXPECT_EQ(out.Text(), "Caf\u00e9 \u201csong\u201d\n[0:00.00] D\u00e9j\u00e0 vu\n");
}

TEST(TermKarAnsi, TheSungPartInColourTheNextLineBeneathAndTheBar) {
  MemoryFile out;
  TermKar display(out.File(), TermKar::Style::kAnsi, [] { return int64_t{0}; });
  Set(display, kParagraph);
  display.HiliteText(KarStamp{}, 2, 7);
  display.ShowHilitedText(KarStamp{});
  display.ShowPosition(15'000'000, 60'000'000, true);
  const std::string text = out.Text();
  // The last drawing: the cursor back on the first of the three lines, each erased and drawn again.
  const size_t last = text.rfind("\033[2A");
  ASSERT_NE(last, std::string::npos);
  EXPECT_EQ(text.substr(last),
            "\033[2A\r\033[2K  \033[1;33mHello\033[32m world\033[0m\n"
            "\r\033[2K  \033[2mNext line\033[0m\n"
            "\r\033[2K  [#######-----------------------] 0:15 / 1:00  (paused)");
  // The next line after a paragraph's last one is the preview of the next paragraph.
  display.HiliteText(KarStamp{}, 15, 19);
  display.ShowHilitedText(KarStamp{});
  const std::string after = out.Text();
  EXPECT_NE(after.find("\033[1;33mNext\033[32m line\033[0m\n\r\033[2K  \033[2m(Then this)\033[0m",
                       text.size()),
            std::string::npos);
}

TEST(TermKarAnsi, APageShownBeforeItIsSungShowsItsFirstLineToSing) {
  MemoryFile out;
  TermKar display(out.File(), TermKar::Style::kAnsi, [] { return int64_t{0}; });
  display.ShowPosition(15'000'000, 60'000'000, false);
  Set(display, kParagraph);  // the page turned ahead of the singing
  display.ShowHilitedText(KarStamp{});
  const std::string text = out.Text();
  const size_t last = text.rfind("\033[2A");
  ASSERT_NE(last, std::string::npos);
  EXPECT_EQ(text.substr(last),
            "\033[2A\r\033[2K  \033[32mHello world\033[0m\n"
            "\r\033[2K  \033[2mNext line\033[0m\n"
            "\r\033[2K  [#######-----------------------] 0:15 / 1:00");
  // Its first syllable sung, the same line stays the current one.
  display.HiliteText(KarStamp{}, 2, 7);
  display.ShowHilitedText(KarStamp{});
  EXPECT_NE(out.Text().find("\033[2A\r\033[2K  \033[1;33mHello\033[32m world", text.size()), std::string::npos);

  // The plain style prints a line only when it is sung.
  MemoryFile plainOut;
  TermKar plain(plainOut.File(), TermKar::Style::kPlain, [] { return int64_t{0}; });
  Set(plain, kParagraph);
  plain.ShowHilitedText(KarStamp{});
  EXPECT_EQ(plainOut.Text(), "");
}

TEST(TermKarAnsi, ASongOfYearsShowsItsLengthInHours) {
  EXPECT_EQ(TermKar::FormatTime(3'599'990'000, true), "59:59.99");
  EXPECT_EQ(TermKar::FormatTime(3'725'500'000, true), "1:02:05.50");
  MemoryFile out;
  TermKar display(out.File(), TermKar::Style::kAnsi, [] { return int64_t{0}; });
  // 4.5 x 10^15 us: tempo FFFFFF at division 1 and a delta of 0x0FFFFFFF.
  display.ShowPosition(1'000'000, 4'503'599'342'157'825, false);
  EXPECT_NE(out.Text().find("[------------------------------] 0:01 / 1250999:49:02"), std::string::npos) << out.Text();
}

TEST(TermKarAnsi, ALineWiderThanTheTerminalTakesEvenRowsBrokenAtSpaces) {
  struct Case {
    int columns;
    std::vector<std::string> rows;
  };
  const std::string sungPart = "Down by the river where the caf\u00e9 lights glow we danced";
  for (const Case& c : {
           Case{40,
                {"Down by the river where the caf\u00e9", "lights glow we danced \u00e9t\u00e9 and",
                 "hiver until the morning came to go"}},
           Case{60,
                {"Down by the river where the caf\u00e9 lights glow we",
                 "danced \u00e9t\u00e9 and hiver until the morning came to go"}},
           Case{100, {kLong}},  // 97 characters fit in 97 columns of room, though they take 100 bytes
       }) {
    SCOPED_TRACE(c.columns);
    MemoryFile out;
    TermKar display(out.File(), TermKar::Style::kAnsi, [] { return int64_t{0}; });
    display.SetColumns(c.columns);
    Set(display, "\r\n" + kLong + "\r\nNext line");
    const int16_t sungEnd = static_cast<int16_t>(2 + sungPart.size());
    display.HiliteText(KarStamp{}, 2, sungEnd);
    display.ShowHilitedText(KarStamp{});
    const size_t lines = c.rows.size();
    std::vector<ShownRow> rows = ShownRows(out.Text());
    ASSERT_EQ(rows.size(), lines + 2);  // the line, the next line and the bar
    for (size_t r = 0; r < lines; ++r) {
      EXPECT_EQ(rows[r].text, "  " + c.rows[r]);
      EXPECT_LT(rows[r].chars, static_cast<size_t>(c.columns));  // the terminal wraps none
    }
    EXPECT_EQ(Joined(rows, lines, &ShownRow::text), kLong);
    EXPECT_EQ(Joined(rows, lines, &ShownRow::sung), sungPart);  // in colour on both sides of a break
    EXPECT_EQ(rows[lines].text, "  Next line");

    // The next syllable redraws the same rows over themselves.
    const size_t before = out.Text().size();
    const std::string syllable = " \u00e9t\u00e9";
    display.HiliteText(KarStamp{}, sungEnd, static_cast<int16_t>(sungEnd + syllable.size()));
    display.ShowHilitedText(KarStamp{});
    const std::string again = out.Text().substr(before);
    EXPECT_EQ(again.rfind("\033[" + std::to_string(lines + 1) + "A", 0), 0u) << again;
    EXPECT_EQ(Count(again, "\r\033[2K"), lines + 2);
    EXPECT_EQ(Count(again, "\033[J"), 0u);
    EXPECT_EQ(Joined(ShownRows(again), lines, &ShownRow::sung), sungPart + syllable);

    // The next line, on one row: the rows the long line took beneath it are erased.
    const size_t longDrawn = out.Text().size();
    display.HiliteText(KarStamp{}, static_cast<int16_t>(2 + kLong.size() + 2),
                       static_cast<int16_t>(2 + kLong.size() + 6));
    display.ShowHilitedText(KarStamp{});
    const std::string shorter = out.Text().substr(longDrawn);
    EXPECT_EQ(shorter.rfind("\033[" + std::to_string(lines + 1) + "A", 0), 0u) << shorter;
    EXPECT_EQ(Count(shorter, "\r\033[2K"), 3u);
    EXPECT_EQ(Count(shorter, "\033[J"), lines > 1 ? 1u : 0u);
  }
}

TEST(TermKarAnsi, OnlyAWordWiderThanTheTerminalIsCut) {
  MemoryFile out;
  TermKar display(out.File(), TermKar::Style::kAnsi, [] { return int64_t{0}; });
  display.SetColumns(20);  // 17 characters of room
  Set(display, "\r\nsing supercalifragilisticexpialidocious now");
  display.HiliteText(KarStamp{}, 2, 6);
  display.ShowHilitedText(KarStamp{});
  std::vector<std::string> texts;
  for (const ShownRow& row : ShownRows(out.Text())) texts.push_back(row.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"  sing", "  supercalifragilis", "  ticexpialidocious", "  now", "", ""}));
}
