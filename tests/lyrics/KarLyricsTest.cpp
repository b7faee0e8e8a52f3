#include <gtest/gtest.h>

#include <string>

#include "lyrics/KarLyrics.h"
#include "lyrics/KarTrackBuilder.h"
#include "lyrics/LyricsEncoding.h"
#include "tests/karaoke/KarTestSongs.h"

using kartest::TextOf;

namespace {

struct Loaded {
  SongLoadResult song;
  UHandle text;
  KarTitles titles;
  int16_t result = 0;
};

std::unique_ptr<Loaded> LoadText(const smf::Bytes& file) {
  auto l = std::make_unique<Loaded>();
  l->song = smf::Load(file);
  l->titles.numTitles = 99;  // shows whether it was written
  l->result = LoadLyricsText(l->song.song.get(), &l->text, &l->titles);
  return l;
}

std::string Title(const KarTitles& t, int i) { return std::string(t.titles[i].View()); }

}  // namespace

TEST(KarLyrics, Format1WorkedCase) {
  // A text event before the first information line is not a lyric.
  auto l = LoadText(kartest::Format1({"not yet", "@KMIDI KARAOKE FILE", "@TFirst", "@T Second"},
                                     kartest::kWorkedSyllables));
  EXPECT_EQ(l->result, 1);
  // The first sung syllable opens a paragraph: a '\\' before it.
  EXPECT_EQ(TextOf(l->text), "\\Hello/world\\Next line");
  ASSERT_EQ(l->titles.numTitles, 2);
  EXPECT_EQ(Title(l->titles, 0), "First");
  EXPECT_EQ(Title(l->titles, 1), " Second");  // the leading space stays
}

TEST(KarLyrics, Format1InformationLinesAfterTheFirstAreNotLyrics) {
  auto l = LoadText(kartest::Format1({"@KMIDI"}, {"one ", "@Ianother line", "two"}));
  EXPECT_EQ(TextOf(l->text), "\\one two");
}

TEST(KarLyrics, Format1WithoutInformationLineHasNoLyrics) {
  auto l = LoadText(kartest::Format1({}, {"looks ", "like ", "lyrics"}));
  EXPECT_EQ(l->result, 1);
  EXPECT_EQ(l->text.mLength, 0);
  EXPECT_EQ(l->titles.numTitles, 0);
}

TEST(KarLyrics, Format1WithFewerThanThreeTracksLoadsNothing) {
  const smf::Bytes file = smf::File(1, 96)
                              .Add(smf::Track().Text(0, 1, "@KMIDI").Text(0, 1, "@TTitle").End())
                              .Add(smf::Track().Text(10, 1, "word").End())
                              .ToBytes();
  auto l = LoadText(file);
  EXPECT_EQ(l->result, 0);
  EXPECT_EQ(l->text.mLength, 0);
  EXPECT_EQ(l->titles.numTitles, 99);  // untouched
}

TEST(KarLyrics, Titles) {
  struct Case {
    std::vector<std::string> info;
    std::vector<std::string> titles;
  };
  const Case cases[] = {
      {{"@KMIDI", "@TA", "@TB"}, {"A", "B"}},
      {{"@T1", "@T2", "@T3", "@T4", "@T5"}, {"1", "2", "3", "4"}},  // a fifth is ignored
      {{"@T", "@TX"}, {"", "X"}},                                  // two characters: empty title
      {{"@L english", "@Wwords", "@", "T not info"}, {}},
  };
  for (const Case& c : cases) {
    auto l = LoadText(kartest::Format1(c.info, {"la"}));
    ASSERT_EQ(l->titles.numTitles, int16_t(c.titles.size())) << c.info[0];
    for (size_t i = 0; i < c.titles.size(); ++i) EXPECT_EQ(Title(l->titles, int(i)), c.titles[i]);
  }
}

TEST(KarLyrics, GetTitlesTellsWhetherTheTrackIsKaraoke) {
  const struct {
    std::vector<std::string> info;
    int16_t karaoke;
  } cases[] = {{{"@KMIDI"}, 1}, {{"@"}, 0}, {{"plain"}, 0}, {{}, 0}};
  for (const auto& c : cases) {
    SongLoadResult r = smf::Load(kartest::Format1(c.info, {}));
    KarTitles t;
    EXPECT_EQ(GetTitles(r.song->GetTrack(2), t), c.karaoke);
  }
  KarTitles t;
  EXPECT_EQ(GetTitles(nullptr, t), 0);
}

TEST(KarLyrics, TitleText) {
  KarTitles t;
  t.numTitles = 2;
  t.titles[0].Assign("A", 1);
  t.titles[1].Assign("B", 1);
  UHandle h;
  GetTitleText(&t, &h);
  EXPECT_EQ(TextOf(h), "\r\nA\r\nB\r\n");
  t.numTitles = 0;
  UHandle none;
  GetTitleText(&t, &none);
  EXPECT_EQ(TextOf(none), "\r\n");
}

TEST(KarLyrics, Format0TakesOnlyLyricEvents) {
  smf::Track t;
  t.Lyric(0, "@first ").Text(10, 0x01, "text event ").Lyric(10, "\\second").Lyric(10, " verse").End();
  auto l = LoadText(smf::File(0, 96).Add(t).ToBytes());
  EXPECT_EQ(l->result, 1);
  // Marked, so in the karaoke convention: the first syllable opens a paragraph
  // and the titles are read (there are none). The information line is not sung.
  EXPECT_EQ(TextOf(l->text), "\\second verse");
  EXPECT_EQ(l->titles.numTitles, 0);
}

TEST(KarLyrics, LineFeedBecomesCarriageReturn) {
  auto f0 = LoadText(kartest::Format0({"one\n", "two\r\n"}));
  EXPECT_EQ(TextOf(f0->text), "one\rtwo\r\r");
  auto f1 = LoadText(kartest::Format1({"@K"}, {"a\nb"}));
  EXPECT_EQ(TextOf(f1->text), "\\a\rb");

  unsigned char bytes[] = {'x', 10, 13, 10};
  int32_t len = 4;
  ConvertChars(&len, bytes, 0);  // only direction 1 converts
  EXPECT_EQ(bytes[1], 10);
  ConvertChars(&len, bytes, 1);
  EXPECT_EQ(std::string(bytes, bytes + 4), "x\r\r\r");
  EXPECT_EQ(len, 4);
}

TEST(KarLyrics, OtherFormatsHaveNoLyrics) {
  smf::Track t;
  t.Lyric(0, "la").Text(0, 1, "@K").Text(0, 1, "la").End();
  auto l = LoadText(smf::File(2, 96).Add(t).Add(t).Add(t).ToBytes());
  EXPECT_EQ(l->result, 1);
  EXPECT_EQ(l->text.mLength, 0);
}

TEST(KarLyrics, TextLengthsFollowTheTrackBuilder) {
  // A length field of two bytes (here 80 02, a non-minimal 2) makes the track
  // builder skip the event; the text must skip it too, or every later position
  // would be off. A text over 127 bytes is cut to 127 by the reader, for both.
  smf::Track words;
  words.Text(0, 1, "@K").Text(10, 1, "ab").Raw({10, 0xFF, 0x01, 0x80, 0x02, 'x', 'y'});
  words.Text(10, 1, std::string(130, 'z')).Text(10, 1, "\\cd").Text(10, 1, "ef").End();
  const smf::Bytes file = smf::File(1, 96)
                              .Add(smf::Track().End())
                              .Add(smf::Track().End())
                              .Add(words)
                              .ToBytes();
  auto l = LoadText(file);
  EXPECT_EQ(TextOf(l->text), "\\ab" + std::string(127, 'z') + "\\cdef");
  const IndTrack* kar = l->song.song->mKarVirtualTrack;
  ASSERT_EQ(kar->mNEvents, 4);
  const KaraokePrmRec last = KaraokePrmRecFromBytes(kar->GetEvent(3).DataPtr() + 2);
  EXPECT_EQ(last.prgrNum, 131);
  EXPECT_EQ(TextOf(l->text).substr(size_t(last.prgrNum + last.relPosLeft), 2), "ef");
}

// Words found by the fallback: the text of their syllables, titles from '@T'
// lines or else from the first track's name and early copyright notices, and
// the screens of format 1 whatever the file's format.
TEST(KarLyrics, FallbackTextAndTitles) {
  struct Case {
    const char* name;
    smf::Bytes file;
    std::string text;
    std::vector<std::string> titles;
  };
  smf::Track kar0;  // a '.kar' converted to format 0: one track, text events
  kar0.Text(0, 0x03, "Track name").Text(0, 0x01, "@KMIDI KARAOKE FILE").Text(0, 0x01, "@TSong");
  kar0.Text(0, 0x01, "@TArtist");
  for (const char* s : {"\\Hel", "lo ", "world/", "and ", "good", "bye ", "\\to ", "you"}) kar0.Text(48, 0x01, s);
  smf::Track credits;  // the first track: a name and two copyright notices, one too late
  credits.Text(0, 0x03, "My Song").Text(0, 0x02, "(c) Us").Text(500, 0x02, "late");
  smf::Track lyrics;
  for (const char* s : {"Hel", "lo ", "world\r", "and ", "good", "bye\n", "to ", "you"}) lyrics.Lyric(48, s);
  const Case cases[] = {
      {"format 0 text events with '@T' lines", smf::File(0, 96).Add(kar0.End()).ToBytes(),
       "\\Hello world/and goodbye \\to you", {"Song", "Artist"}},
      {"Lyric events on the second of two tracks", smf::File(1, 96).Add(credits.End()).Add(lyrics.End()).ToBytes(),
       "\\Hello world/and goodbye\\to you", {"My Song", "(c) Us"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto l = LoadText(c.file);
    EXPECT_EQ(l->result, 1);
    EXPECT_EQ(TextOf(l->text), c.text);
    ASSERT_EQ(l->titles.numTitles, int16_t(c.titles.size()));
    for (size_t i = 0; i < c.titles.size(); ++i) EXPECT_EQ(Title(l->titles, int(i)), c.titles[i]);
    EXPECT_EQ(LyricsDisplayFormat(l->song.song.get()), 1);
  }
  // Where the karaoke convention finds the words, the screens follow the file.
  auto f0 = LoadText(kartest::Format0({"la"}));
  EXPECT_EQ(LyricsDisplayFormat(f0->song.song.get()), 0);
}

TEST(KarLyrics, OneEncodingForTheWholeSong) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> titles;
    TextEncoding encoding;
  };
  const Case cases[] = {
      {"plain ASCII", "Hello world", {"Title"}, TextEncoding::kUtf8},
      {"UTF-8 throughout", "Ch\xC3\xA8re \xC3\xA2me", {"Caf\xC3\xA9"}, TextEncoding::kUtf8},
      // One paragraph valid UTF-8 by chance, another not: the song is Windows-1252.
      {"UTF-8 by chance in one place", "Ch\xC3\xA8re\\\xE2me", {}, TextEncoding::kWindows1252},
      {"the titles decide too", "Ch\xC3\xA8re", {"Caf\xE9"}, TextEncoding::kWindows1252},
  };
  for (const Case& c : cases) {
    UHandle text;
    text.Append(int32_t(c.text.size()), c.text.data());
    KarTitles titles;
    for (const std::string& t : c.titles) titles.titles[titles.numTitles++].Assign(t.data(), t.size());
    EXPECT_EQ(LyricsEncoding(text, titles), c.encoding) << c.name;
  }
}
