// The name the windows give a song: its first karaoke title when that has a
// letter or digit, else the file's name without its extension.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "app/SongTitle.h"
#include "lyrics/KarLyrics.h"

namespace {

KarTitles Titles(std::initializer_list<std::string> texts) {
  KarTitles t;
  for (const std::string& text : texts) t.titles[t.numTitles++].Assign(text.data(), text.size());
  return t;
}

}  // namespace

// Decoded in the song's one encoding, whatever a title's bytes would suggest
// on their own.
TEST(SongTitle, TheFirstKaraokeTitleElseTheFileName) {
  struct Case {
    KarTitles titles;
    TextEncoding encoding;
    const char* expected;
  };
  const TextEncoding utf8 = TextEncoding::kUtf8, western = TextEncoding::kWindows1252;
  const TextEncoding cyrillic("WINDOWS-1251");
  const Case cases[] = {
      {Titles({}), utf8, "song"},
      {Titles({"Yesterday", "The Beatles"}), utf8, "Yesterday"},
      {Titles({" Let  it\r\nbe "}), utf8, "Let it be"},
      {Titles({"Caf\xe9"}), western, "Caf\xc3\xa9"},
      {Titles({"Caf\xc3\xa9"}), utf8, "Caf\xc3\xa9"},
      // "Детские", in the song's Cyrillic code page; never read as Western.
      {Titles({"\xc4\xe5\xf2\xf1\xea\xe8\xe5"}), cyrillic, "\xd0\x94\xd0\xb5\xd1\x82\xd1\x81\xd0\xba\xd0\xb8\xd0\xb5"},
      {Titles({"  ", "Yesterday"}), utf8, "song"},  // only the first title names the song
      {Titles({"\x01--"}), utf8, "song"},           // no letter or digit: no name
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(SongDisplayTitle(c.titles, QStringLiteral("/music/song.kar"), c.encoding).toStdString(), c.expected);
  }
}
