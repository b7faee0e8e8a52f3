// The terminal display: its two styles on hand-made calls.
#include "karaoke/TermKar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Handles.h"
#include "support/MemoryFile.h"

namespace {

void Set(TermKar& display, const std::string& text) {
  display.SetText(KarStamp{}, text.data(), static_cast<int32_t>(text.size()));
}

const std::string kParagraph = "\r\nHello world\r\nNext line\r\n\r\n(Then this)";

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

TEST(TermKarAnsi, ASongOfYearsShowsItsLengthInHours) {
  EXPECT_EQ(TermKar::FormatTime(3'599'990'000, true), "59:59.99");
  EXPECT_EQ(TermKar::FormatTime(3'725'500'000, true), "1:02:05.50");
  MemoryFile out;
  TermKar display(out.File(), TermKar::Style::kAnsi, [] { return int64_t{0}; });
  // 4.5 x 10^15 us: tempo FFFFFF at division 1 and a delta of 0x0FFFFFFF.
  display.ShowPosition(1'000'000, 4'503'599'342'157'825, false);
  EXPECT_NE(out.Text().find("[------------------------------] 0:01 / 1250999:49:02"), std::string::npos) << out.Text();
}
