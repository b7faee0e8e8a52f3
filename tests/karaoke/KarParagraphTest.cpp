#include <gtest/gtest.h>

#include <string>

#include "karaoke/KarParagraph.h"

namespace {

// The pointer borrows the string's storage, so the string must outlive the call that uses it.
const unsigned char* U(const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); }

// The handle starts empty, so the appended paragraph is all it holds; its length comes from the
// handle, not from a terminator.
std::string Paragraph1(const std::string& text, int32_t start) {
  UHandle out;
  AppendParagraph1(U(text), int32_t(text.size()), start, &out);
  return std::string(reinterpret_cast<const char*>(*out.mMacH), size_t(out.mLength));
}

std::string Paragraph0(const std::string& text, int32_t start) {
  UHandle out;
  AppendParagraph0(U(text), int32_t(text.size()), start, &out);
  return std::string(reinterpret_cast<const char*>(*out.mMacH), size_t(out.mLength));
}

const std::string kWorked = "Hello/world\\Next line";

}  // namespace

TEST(KarParagraph, Format1Screens) {
  struct Case {
    std::string text;
    int32_t start;
    std::string shown;
  };
  const Case cases[] = {
      {kWorked, 0, "\r\nHello\r\nworld\r\n\r\n(Next line)"},
      {kWorked, 12, "\r\nNext line\r\n"},                  // the last paragraph: no preview
      {"a\rb\\c/d\\e", 0, "\r\na\r\nb\r\n\r\n(c)"},         // CR shown as CR LF; preview stops at '/'
      {"a\\c\rd", 0, "\r\na\r\n\r\n(c\rd)"},                // the preview is shown unchanged
      {"a\\\\b", 2, "\r\n\r\n\r\n(b)"},                     // an empty paragraph
      {"ab\\", 3, "\r\n\r\n"},                              // start at the end: empty
      {"ab\\", 40, "\r\n\r\n"},                             // beyond the end
      {"ab\\", -2, "\r\n\r\n"},                             // a corrupt start
      {"", 0, "\r\n\r\n"},
      // A preview of nothing is none; one of blanks neither; lines that show
      // nothing give way to the first that does.
      {"ab\\", 0, "\r\nab\r\n"},
      {"ab\\ \r ", 0, "\r\nab\r\n"},
      {"ab\\/", 0, "\r\nab\r\n"},
      {"ab\\\\cd", 0, "\r\nab\r\n"},
      {"ab\\ / /cd/ef", 0, "\r\nab\r\n\r\n(cd)"},
      {"ab\\cd \r/ef", 0, "\r\nab\r\n\r\n(cd)"},  // the line's closing space and CR not shown before ')'
  };
  for (const Case& c : cases) EXPECT_EQ(Paragraph1(c.text, c.start), c.shown) << c.text << " @" << c.start;
}

TEST(KarParagraph, OtherFormatsScreens) {
  struct Case {
    std::string text;
    int32_t start;
    std::string shown;
  };
  const Case cases[] = {
      {"ab\rc\\d/e", 0, "\r\nab\r\nc\\d/e"},  // marks are shown as they are
      {"ab\rc", 3, "\r\nc"},
      {"ab", 2, "\r\n"},
      {"ab", 9, "\r\n"},
      {"ab", -1, "\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(Paragraph0(c.text, c.start), c.shown) << c.text << " @" << c.start;
}

TEST(KarParagraph, SyllablesOfTheWorkedCase) {
  struct Case {
    std::string shown;
    int32_t left, right;
    // left and right are inclusive offsets from the paragraph's start; start and end index the
    // display text, with end one past the last highlighted character.
    int32_t start, end;
  };
  const std::string para0 = Paragraph1(kWorked, 0);
  const std::string para12 = Paragraph1(kWorked, 12);
  const Case cases[] = {
      {para12, 0, 3, 2, 6},    // Next
      {para12, 4, 8, 7, 11},   // line, its leading space skipped
      {para0, 0, 2, 2, 5},     // Hel
      {para0, 3, 5, 5, 7},     // lo: the slash became a line break
      {para0, 6, 10, 9, 14},   // world
  };
  for (const Case& c : cases) {
    const HiliteSpan s = MapSyllable(U(c.shown), int32_t(c.shown.size()), c.left, c.right);
    EXPECT_EQ(s.start, c.start) << c.left;
    EXPECT_EQ(s.end, c.end) << c.left;
  }
}

TEST(KarParagraph, SyllablesAtTheEdges) {
  struct Case {
    const char* what;
    std::string shown;
    int32_t left, right;
    int32_t start, end;
  };
  // A CR LF pair counts as one lyrics character. After the blank line, offsets 0 to 3 are a, b and
  // two breaks, so c is offset 4 but sits at 8 on display.
  const Case cases[] = {
      {"spaces only cross", "\r\na   b", 1, 3, 6, 3},
      {"empty syllable", "\r\nab", 1, 0, 3, 3},
      {"beyond the text", "\r\nab", 10, 20, 4, 4},
      {"negative", "\r\nab", -9, -5, 2, 0},
      {"runs over the end", "\r\nab ", 1, 9, 3, 4},
      {"empty display", "", 0, 3, 0, 0},
      {"after a blank line", "\r\nab\r\n\r\ncd", 4, 5, 8, 10},
  };
  for (const Case& c : cases) {
    const HiliteSpan s = MapSyllable(U(c.shown), int32_t(c.shown.size()), c.left, c.right);
    EXPECT_EQ(s.start, c.start) << c.what;
    EXPECT_EQ(s.end, c.end) << c.what;
  }
}

TEST(KarParagraph, InvisibleCharacters) {
  for (char c : std::string("\r\n ")) EXPECT_TRUE(InvisibleChar(c));
  for (char c : std::string("a\t/\\.")) EXPECT_FALSE(InvisibleChar(c));
}
