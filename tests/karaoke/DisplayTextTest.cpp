#include <gtest/gtest.h>

#include <string>

#include "karaoke/DisplayText.h"

namespace {

// Decoded as a song whose lyrics were these bytes alone.
DisplayText Decode(const std::string& bytes) {
  const int32_t len = static_cast<int32_t>(bytes.size());
  return DecodeDisplayText(bytes.data(), len, EncodingOf(bytes.data(), len));
}

}  // namespace

TEST(DisplayText, ValidUtf8) {
  struct Case {
    std::string bytes;
    bool valid;
  };
  const Case cases[] = {
      {"", true},
      {"plain ascii", true},
      {"Caf\xC3\xA9", true},
      {"\xE2\x82\xAC", true},             // euro sign
      {"\xF0\x9F\x8E\xA4", true},         // microphone, beyond the 16-bit plane
      {"Caf\xE9", false},                 // Windows-1252 e acute
      {"\xC3", false},                    // cut short
      {"\xC0\x80", false},                // overlong NUL
      {"\xE0\x80\xAF", false},            // overlong slash
      {"\xED\xA0\x80", false},            // surrogate
      {"\xF4\x90\x80\x80", false},        // beyond U+10FFFF
      {"\xC3\xA9\x80", false},            // stray continuation byte
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsValidUtf8(c.bytes.data(), int32_t(c.bytes.size())), c.valid) << c.bytes;
}

TEST(DisplayText, Windows1252WhenNotUtf8) {
  // 0x81 is unassigned: a C1 control, which is not shown and takes no place.
  const DisplayText t = Decode("Caf\xE9 \x80\x93\x9F\x81");
  EXPECT_EQ(t.text, QString::fromUtf8("Caf\xC3\xA9 \xE2\x82\xAC\xE2\x80\x9C\xC5\xB8"));
  ASSERT_EQ(t.charStart.size(), 9u);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(t.charStart[i], i);
    EXPECT_EQ(t.charEnd[i], i + 1);
  }
  EXPECT_EQ(t.charStart[8], 8);
  EXPECT_EQ(t.charEnd[8], 8);
}

TEST(DisplayText, Utf8BytesMapToTheirCharacter) {
  // C a f e-acute (2 bytes) space microphone (4 bytes, two UTF-16 units) !
  const DisplayText t = Decode("Caf\xC3\xA9 \xF0\x9F\x8E\xA4!");
  EXPECT_EQ(t.text, QString::fromUtf8("Caf\xC3\xA9 \xF0\x9F\x8E\xA4!"));
  const std::vector<int> start{0, 1, 2, 3, 3, 4, 5, 5, 5, 5, 7};
  const std::vector<int> end{1, 2, 3, 4, 4, 5, 7, 7, 7, 7, 8};
  EXPECT_EQ(t.charStart, start);
  EXPECT_EQ(t.charEnd, end);
}

// The encoding is the song's, decided once: the same bytes read differently
// when the rest of the song says otherwise.
TEST(DisplayText, TheSongsEncodingDecides) {
  struct Case {
    const char* name;
    std::string bytes;
    TextEncoding encoding;
    const char* shownUtf8;
  };
  const Case cases[] = {
      // Valid UTF-8 in a Windows-1252 song: two characters, not one.
      {"utf8 bytes, 1252 song", "Caf\xC3\xA9", TextEncoding::kWindows1252, "Caf\xC3\x83\xC2\xA9"},
      {"utf8 bytes, utf8 song", "Caf\xC3\xA9", TextEncoding::kUtf8, "Caf\xC3\xA9"},
      // A byte that begins no UTF-8 sequence still shows.
      {"stray byte, utf8 song", "Caf\xE9!", TextEncoding::kUtf8, "Caf\xC3\xA9!"},
  };
  for (const Case& c : cases) {
    const DisplayText t = DecodeDisplayText(c.bytes.data(), int32_t(c.bytes.size()), c.encoding);
    EXPECT_EQ(t.text, QString::fromUtf8(c.shownUtf8)) << c.name;
    EXPECT_EQ(t.charStart.size(), c.bytes.size()) << c.name;
  }
}

TEST(DisplayText, LineBreaksTakeOnePosition) {
  // CR LF, a lone CR and a lone LF each become one break.
  const DisplayText t = Decode("\r\nab\rc\nd\r\n");
  EXPECT_EQ(t.text, QString("\nab\nc\nd\n"));
  const std::vector<int> start{0, 0, 1, 2, 3, 4, 5, 6, 7, 7};
  EXPECT_EQ(t.charStart, start);
  EXPECT_EQ(t.charEnd[1], 1);
  EXPECT_EQ(t.charEnd[9], 8);
}

TEST(DisplayText, EmptyText) {
  const DisplayText t = Decode("");
  EXPECT_TRUE(t.text.isEmpty());
  EXPECT_TRUE(t.charStart.empty());
}

TEST(DisplayText, PlainDecodeKeepsBreaks) {
  const std::string name = "Caf\xE9\r\n";
  EXPECT_EQ(DecodeText(name.data(), int32_t(name.size())), QString::fromUtf8("Caf\xC3\xA9\r\n"));
}
