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

TEST(SongTitle, TheFirstKaraokeTitleElseTheFileName) {
  struct Case {
    KarTitles titles;
    const char* expected;
  };
  const Case cases[] = {
      {Titles({}), "song"},
      {Titles({"Yesterday", "The Beatles"}), "Yesterday"},
      {Titles({" Let  it\r\nbe "}), "Let it be"},
      {Titles({"Caf\xe9"}), "Caf\xc3\xa9"},      // Windows-1252
      {Titles({"Caf\xc3\xa9"}), "Caf\xc3\xa9"},  // UTF-8
      {Titles({"  ", "Yesterday"}), "song"},     // only the first title names the song
      {Titles({"\x01--"}), "song"},              // no letter or digit: no name
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(SongDisplayTitle(c.titles, QStringLiteral("/music/song.kar")).toStdString(), c.expected);
  }
}
