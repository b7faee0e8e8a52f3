// The words as sung: syllables with their times and line starts, decoded.
#include "melody/SungWords.h"

#include <gtest/gtest.h>

#include "songload/SongLoader.h"
#include "support/SmfBytes.h"

TEST(SungWords, KaraokeSyllablesWithTheirTimesLinesAndParagraphsDecoded) {
  // A '.kar' words track: titles, then two paragraphs of two lines; UTF-8 text.
  smf::Track words;
  words.Text(0, 3, "Words").Text(0, 1, "@KMIDI KARAOKE FILE").Text(0, 1, "@TCaf\xC3\xA9 song").Text(0, 1, "@TSomebody");
  for (const char* s : {"\\One ", "two ", "/three ", "\\Caf", "\xC3\xA9 ", "/", "four", " ", "/five"})
    words.Text(96, 1, s);
  smf::File file(1, 96);
  file.Add(smf::Track().Tempo(0, 250000).End()).Add(smf::Track().NoteOn(0, 0, 60, 90).NoteOff(960, 0, 60).End())
      .Add(words.End());
  const SongLoadResult loaded = smf::Load(file.ToBytes());
  const SungWords sung = SungWordsOf(*loaded.song);
  EXPECT_EQ(sung.encoding.Name(), "UTF-8");
  ASSERT_EQ(sung.titles.size(), 2u);
  EXPECT_EQ(sung.titles[0], "Caf\xC3\xA9 song");
  struct Expected {
    const char* text;
    int32_t date;
    bool line, paragraph;
  };
  const Expected expected[] = {{"One ", 96, true, true},   {"two ", 192, false, false}, {"three ", 288, true, false},
                               {"Caf", 384, true, true},   {"\xC3\xA9 ", 480, false, false},
                               {"four", 672, true, false},  // the lone line mark passes its line on
                               {"five", 864, true, false}};  // a blank between hides no mark
  ASSERT_EQ(sung.syllables.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(sung.syllables[i].text, expected[i].text);
    EXPECT_EQ(sung.syllables[i].date, expected[i].date);
    EXPECT_EQ(sung.syllables[i].ns, expected[i].date * int64_t{250'000'000} / 96);
    EXPECT_EQ(sung.syllables[i].lineStart, expected[i].line);
    EXPECT_EQ(sung.syllables[i].paragraphStart, expected[i].paragraph);
  }
  // The encoding a user chose reads the same bytes otherwise.
  EXPECT_EQ(SungWordsOf(*loaded.song, TextEncoding("WINDOWS-1251")).syllables[4].text, "\xD0\x93\xC2\xA9 ");  // \xC3\xA9 read as two letters
}

TEST(SungWords, LyricEventsBreakLinesAtCarriageReturnsAndASongWithoutWordsHasNone) {
  smf::Track lyrics;
  for (const char* s : {"Hel", "lo\r", "world"}) lyrics.Lyric(48, s);
  smf::File file(0, 96);
  file.Add(lyrics.NoteOn(0, 0, 60, 90).NoteOff(96, 0, 60).End());
  const SungWords sung = SungWordsOf(*smf::Load(file.ToBytes()).song);
  ASSERT_EQ(sung.syllables.size(), 3u);
  EXPECT_EQ(sung.syllables[1].text, "lo");
  EXPECT_FALSE(sung.syllables[1].lineStart);
  EXPECT_TRUE(sung.syllables[2].lineStart);

  smf::File none(0, 96);
  none.Add(smf::Track().NoteOn(0, 0, 60, 90).NoteOff(96, 0, 60).End());
  EXPECT_TRUE(SungWordsOf(*smf::Load(none.ToBytes()).song).syllables.empty());
}
