// Which layer of a song holds its words and how it is read: the records of
// the karaoke track and the lyrics text, which must agree.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lyrics/KarLyrics.h"
#include "song/KaraokeRecord.h"
#include "tests/karaoke/KarTestSongs.h"
#include "song/TrackCursor.h"

using kartest::TextOf;

namespace {

struct Record {
  int16_t paragraph;
  int16_t left;
  int16_t right;
  std::string text;
  bool operator==(const Record&) const = default;
};

struct Words {
  SongLoadResult song;
  std::vector<Record> records;
  UHandle text;
  KarTitles titles;
};

std::unique_ptr<Words> Read(const smf::Bytes& file) {
  auto w = std::make_unique<Words>();
  w->song = smf::Load(file);
  const IndTrack* kar = w->song.song->mKarVirtualTrack;
  for (TrackCursor c(*kar); !c.AtEnd(); c.Next()) {
    const MEvent& e = c.Event();
    KaraokeEventView view;
    EXPECT_TRUE(DecodeKaraokeEvent(e.DataPtr(), e.mDataLen, &view));
    w->records.push_back({view.rec.prgrNum, view.rec.relPosLeft, view.rec.relPosRight,
                          std::string(reinterpret_cast<const char*>(view.text), size_t(view.rec.txtLen))});
  }
  LoadLyricsText(w->song.song.get(), &w->text, &w->titles);
  return w;
}

// The sung characters of each record, read from the lyrics text as the display does.
std::string Sung(const Words& w) {
  const std::string text = TextOf(w.text);
  std::string sung;
  for (const Record& r : w.records)
    if (r.right >= r.left) sung += text.substr(size_t(r.paragraph + r.left), size_t(r.right - r.left + 1));
  return sung;
}

}  // namespace

// The first sung syllable after the titles opens a paragraph whatever its mark,
// so that the words are shown instead of the titles.
TEST(KarWords, FirstSungSyllableOpensAParagraph) {
  struct Case {
    const char* name;
    std::vector<std::string> syllables;
    std::string text;
  };
  const Case cases[] = {
      {"no mark", {"Hel", "lo/", "world"}, "\\Hello/world"},
      {"a line mark", {"/Hel", "lo/", "world"}, "\\/Hello/world"},
      {"a blank before it", {" ", "Hel", "lo"}, " \\Hello"},
      {"its own mark", {"\\Hel", "lo"}, "\\Hello"},
  };
  for (const Case& c : cases) {
    auto w = Read(kartest::Format1({"@KMIDI KARAOKE FILE", "@TSong"}, c.syllables));
    EXPECT_EQ(TextOf(w->text), c.text) << c.name;
    const size_t first = c.syllables[0] == " " ? 1 : 0;
    ASSERT_GT(w->records.size(), first) << c.name;
    EXPECT_NE(w->records[first].paragraph, 0) << c.name;
    EXPECT_EQ(TextOf(w->text)[size_t(w->records[first].paragraph - 1)], '\\') << c.name;
    // The records still point at the syllables.
    std::string sung;
    for (const std::string& x : c.syllables) sung += x[0] == '\\' ? x.substr(1) : x;
    EXPECT_EQ(Sung(*w), sung) << c.name;
  }
}

// Format 0 written as a '.kar': six blank Lyric events beside a marked Text
// layer with its titles. The Text layer holds the letters.
TEST(KarWords, Format0KarTextLayerBesideBlankLyrics) {
  smf::Track t;
  t.Tempo(0, 500000).Text(0, 0x01, "@KMIDI KARAOKE FILE").Text(0, 0x01, "@TSong title").Text(0, 0x01, "@TSinger");
  for (int i = 0; i < 6; ++i) t.Lyric(10, " ");
  for (const char* s : {"\\Twin", "kle ", "twin", "kle/", "lit", "tle ", "star", "\\How ", "I ", "won", "der"})
    t.Text(48, 0x01, s);
  auto w = Read(smf::File(0, 96).Add(t.End()).ToBytes());
  EXPECT_EQ(LyricsOf(w->song.song.get()).source, KarSource::kKar);
  EXPECT_EQ(TextOf(w->text), "\\Twinkle twinkle/little star\\How I wonder");
  EXPECT_EQ(w->records.size(), 11u);
  EXPECT_EQ(Sung(*w), "Twinkle twinkle/little starHow I wonder");
  EXPECT_EQ(LyricsDisplayFormat(w->song.song.get()), 1);
  ASSERT_EQ(w->titles.numTitles, 2);
  EXPECT_EQ(std::string(w->titles.titles[0].View()), "Song title");
}

// Format 0 whose Lyric events are written in the convention: marks are breaks,
// not characters, and the titles come first.
TEST(KarWords, Format0MarkedLyricsFollowTheConvention) {
  auto w = Read(kartest::Format0({"Hel", "lo/", "world", "\\Next", " line"}));
  EXPECT_EQ(LyricsDisplayFormat(w->song.song.get()), 1);
  EXPECT_EQ(TextOf(w->text), "\\Hello/world\\Next line");
  // Unmarked ones stay one text.
  auto plain = Read(kartest::Format0({"Hel", "lo ", "world"}));
  EXPECT_EQ(LyricsDisplayFormat(plain->song.song.get()), 0);
  EXPECT_EQ(TextOf(plain->text), "Hello world");
}

// A '.kar' layer (third track) beside the same words as Lyric events of
// another track: a layer wins with clearly more letters (more than a tenth
// more); within that margin the marked one, else the one with more letters.
TEST(KarWords, TheLayerWithClearlyMoreLettersOrTheMarkedOneWins) {
  struct Case {
    const char* name;
    bool karMarked;
    std::vector<std::string> lyricsExtra;  // Lyric events after the same words
    KarSource expected;
  };
  const Case cases[] = {
      {"a tie, marked", true, {" "}, KarSource::kKar},
      {"one letter more, marked", true, {"s"}, KarSource::kKar},
      {"a tenth more, marked", true, {"ab"}, KarSource::kKar},
      {"clearly more, marked", true, {"so ", "high"}, KarSource::kLyricEvents},
      {"a tie, neither marked", false, {" "}, KarSource::kKar},
      {"one letter more, neither marked", false, {"s"}, KarSource::kLyricEvents},
  };
  for (const Case& c : cases) {
    // 24 letters.
    std::vector<std::string> kar = {"Twin", "kle ", "twin", "kle ", "lit", "tle ", "star ", "up ", "a", "bove"};
    if (c.karMarked) kar[0] = "\\Twin", kar[6] = "star/";
    smf::Track lyrics;
    // The same words without the marks.
    for (std::string x : kar) {
      if (x[0] == '\\') x.erase(0, 1);
      if (x.back() == '/') x.back() = ' ';
      lyrics.Lyric(48, x);
    }
    for (const std::string& x : c.lyricsExtra) lyrics.Lyric(48, x);
    smf::Track words;
    words.Text(0, 0x01, "@KMIDI KARAOKE FILE").Text(0, 0x01, "@TSong");
    for (const std::string& x : kar) words.Text(48, 0x01, x);
    auto w = Read(smf::File(1, 96)
                      .Add(smf::Track().Tempo(0, 500000).End())
                      .Add(lyrics.End())
                      .Add(words.End())
                      .ToBytes());
    EXPECT_EQ(LyricsOf(w->song.song.get()).source, c.expected) << c.name;
  }
}

// The words track of a '.kar' holds the syllables as Text events and the same
// words letter by letter as Lyric events, each syllable's first letter at its
// tick, now before it and now after: one layer is read, the syllables.
TEST(KarWords, ALetterPerEventLayerBesideTheSyllables) {
  const std::vector<std::string> syllables = {"\\Per", "vo", "klash", "ka ", "po", "shla ", "v shko", "lu/",
                                              "Per", "vyj ", "raz ", "v per", "vyj ", "klass"};
  for (const bool format0 : {false, true}) {
    smf::Track words;
    words.Text(0, 0x01, "@KMIDI KARAOKE FILE").Text(0, 0x01, "@TPervoklashka");
    int at = 0;
    for (size_t i = 0; i < syllables.size(); ++i) {
      std::string letters;
      for (char ch : syllables[i])
        if (ch != '\\' && ch != '/' && ch != ' ') letters += ch;
      const int start = 48 * int(i + 1);
      // The first letter shares the syllable's tick, before it or after it.
      if (i % 2) words.Lyric(start - at, std::string(1, letters[0])).Text(0, 0x01, syllables[i]);
      else words.Text(start - at, 0x01, syllables[i]).Lyric(0, std::string(1, letters[0]));
      at = start;
      for (size_t k = 1; k < letters.size(); ++k) words.Lyric(4, std::string(1, letters[k])), at += 4;
    }
    smf::File file(format0 ? 0 : 1, 96);
    if (format0) {
      file.Add(words.End());
    } else {
      file.Add(smf::Track().Tempo(0, 500000).End()).Add(smf::Track().End()).Add(words.End());
    }
    auto w = Read(file.ToBytes());
    EXPECT_EQ(LyricsOf(w->song.song.get()).source, KarSource::kKar) << format0;
    EXPECT_EQ(TextOf(w->text), "\\Pervoklashka poshla v shkolu/Pervyj raz v pervyj klass") << format0;
    EXPECT_EQ(w->records.size(), syllables.size()) << format0;
  }
}

// Information lines are never sung: a format-0 song whose Lyric events start
// with them opens its first paragraph at the first sung syllable.
TEST(KarWords, Format0InformationLinesInLyricEventsAreNotSung) {
  auto w = Read(kartest::Format0({"@KMIDI KARAOKE FILE", "@TSong", "Hel", "lo/", "\\world"}));
  EXPECT_EQ(TextOf(w->text), "\\Hello/\\world");
  ASSERT_EQ(w->records.size(), 3u);
  EXPECT_EQ(w->records[0], (Record{1, 0, 2, "Hel"}));
  ASSERT_EQ(w->titles.numTitles, 1);
  EXPECT_EQ(std::string(w->titles.titles[0].View()), "Song");
  // Without marks the text is one, and holds no information line either.
  auto plain = Read(kartest::Format0({"@KMIDI KARAOKE FILE", "Hel", "lo ", "world"}));
  EXPECT_EQ(TextOf(plain->text), "Hello world");
}

// A track's Lyric events count towards the minimum of eight, and towards the
// most, only when they hold a letter.
TEST(KarWords, BlankLyricEventsAreNoWords) {
  struct Case {
    const char* name;
    int lettered;  // on track 1
    int blank;     // on track 1, after them
    int other;     // lettered ones on track 2
    int expectedTrack;  // -1: none found
  };
  const Case cases[] = {
      {"seven and blanks", 7, 5, 0, -1},
      {"eight", 8, 0, 0, 1},
      {"more events, fewer words", 9, 6, 10, 2},
  };
  for (const Case& c : cases) {
    smf::Track one, two;
    for (int i = 0; i < c.lettered; ++i) one.Lyric(48, "la ");
    for (int i = 0; i < c.blank; ++i) one.Lyric(48, " ");
    for (int i = 0; i < c.other; ++i) two.Lyric(48, "lu ");
    auto w = Read(smf::File(1, 96)
                      .Add(smf::Track().Tempo(0, 500000).End())
                      .Add(one.End())
                      .Add(two.End())
                      .ToBytes());
    const SongLyrics& lyrics = LyricsOf(w->song.song.get());
    if (c.expectedTrack < 0) {
      EXPECT_NE(lyrics.source, KarSource::kLyricEvents) << c.name;
      continue;
    }
    EXPECT_EQ(lyrics.source, KarSource::kLyricEvents) << c.name;
    EXPECT_EQ(lyrics.sourceTrack, w->song.song->GetTrack(int16_t(c.expectedTrack))) << c.name;
  }
}

TEST(KarWords, ATextEndsAtItsFirstZeroByte) {
  auto w = Read(kartest::Format1({"@KMIDI KARAOKE FILE"},
                                 {std::string("\\par\0xDJtyH", 11), "ty ", std::string("yes\0xDJter\xB8\xCC", 12), "day"}));
  EXPECT_EQ(TextOf(w->text), "\\party yesday");
  ASSERT_EQ(w->records.size(), 4u);
  EXPECT_EQ(w->records[0].text, "\\par");
  EXPECT_EQ(w->records[2], (Record{1, 6, 8, "yes"}));
}

// One letter per event, a space before each word's first letter: the words
// keep their own spaces and get no space after every letter.
TEST(KarWords, OneLetterPerEvent) {
  std::vector<std::string> letters;
  for (const char* word : {"Slowly", "the", "river", "flows", "along"}) {
    for (size_t i = 0; word[i]; ++i) letters.push_back((i == 0 ? " " : "") + std::string(1, word[i]));
  }
  auto w = Read(kartest::Format0(letters));
  EXPECT_EQ(LyricsOf(w->song.song.get()).source, KarSource::kKar);
  // Through the fallback, the same: a Lyric track of a format-1 file.
  smf::Track lyrics;
  for (const std::string& s : letters) lyrics.Lyric(48, s);
  auto f = Read(smf::File(1, 96).Add(smf::Track().Tempo(0, 500000).End()).Add(lyrics.End()).ToBytes());
  EXPECT_EQ(LyricsOf(f->song.song.get()).source, KarSource::kLyricEvents);
  EXPECT_NE(TextOf(f->text).find("Slowly the river flows along"), std::string::npos) << TextOf(f->text);
}

// Two verses at the same ticks on one track: the first verse alone.
TEST(KarWords, TwoVersesAtTheSameTicks) {
  const std::vector<std::pair<std::string, std::string>> pairs = {
      {"\\Twin", "\\Up "}, {"kle ", "a"}, {"twin", "bove "}, {"kle ", "the "}, {"lit", "world "},
      {"tle ", "so "},     {"star/", "high/"}, {"How ", "Like "}, {"I ", "a "}, {"won", "dia"}, {"der", "mond"}};
  smf::Track lyrics, words;
  words.Text(0, 0x01, "@KMIDI KARAOKE FILE");
  for (const auto& [first, second] : pairs) {
    lyrics.Lyric(48, first[0] == '\\' ? first.substr(1) : first).Lyric(0, second[0] == '\\' ? second.substr(1) : second);
    words.Text(48, 0x01, first).Text(0, 0x01, second);
  }
  for (const bool kar : {true, false}) {
    smf::File file(1, 96);
    file.Add(smf::Track().Tempo(0, 500000).End());
    if (kar) file.Add(smf::Track().End()).Add(words.End());
    else file.Add(lyrics.End());
    auto w = Read(file.ToBytes());
    const std::string text = TextOf(w->text);
    EXPECT_NE(text.find("Twinkle twinkle little star/How I wonder"), std::string::npos) << kar << text;
    EXPECT_EQ(text.find("Up"), std::string::npos) << kar << text;
  }
}
