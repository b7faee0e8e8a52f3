// Words found where the karaoke file convention finds none, and the karaoke
// track made from them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lyrics/KarFallbackSource.h"
#include "lyrics/KarLineBreaker.h"
#include "lyrics/KarLyrics.h"
#include "lyrics/KarTrackBuilder.h"
#include "support/SmfBytes.h"

namespace {

std::vector<std::string> Texts(const std::vector<KarSyllable>& syllables) {
  std::vector<std::string> out;
  for (const KarSyllable& s : syllables) out.push_back(s.text);
  return out;
}

// Lyric events 48 ticks apart, each text as given.
smf::Track Lyrics(const std::vector<std::string>& texts, uint8_t type = 0x05) {
  // Each delta is 48, so the first event falls at tick 48 and the third at 144. Type 0x05 is a
  // Lyric event and 0x01 a text event. The track is returned open: the caller must add End().
  smf::Track t;
  for (const std::string& s : texts) t.Text(48, type, s);
  return t;
}

smf::Track Notes() { return smf::Track().NoteOn(0, 0, 60, 100).NoteOff(960, 0, 60); }

// Exactly eight events, the smallest number accepted in the tests below; "se" and "ven" form one
// word because no blank separates them.
const std::vector<std::string> kEight = {"one ", "two ", "three ", "four ", "five ", "six ", "se", "ven"};

}  // namespace

// Which rule finds the words, in which track, and the syllables it makes of them.
TEST(KarFallbackSource, FindsTheWordsAndWritesThemInTheKaraokeConvention) {
  // sourceTrack counts from 0, so "the second track" is 1. The syllables are the expected result
  // after line ends, marks and blanks have been rewritten.
  struct Case {
    const char* name;
    smf::Bytes file;
    KarSource source;
    int16_t sourceTrack;
    std::vector<std::string> syllables;
  };
  // In these cases '/' ends up on the syllable before a break and '\' on the one that opens a
  // paragraph. "world\r" and a lone "\r" merge into "world//", so nine events give eight
  // syllables, and the \x01 after "verse" is dropped. "/lamb, " hands its slash back to "tle ".
  // Where blanks are added, "Cross," gets none because a paragraph follows, and neither does the
  // final "sing".
  const Case cases[] = {
      // With an information line they would be a '.kar' layer (tests/karaoke/KarWordsTest).
      {"format 0 marked text events without an information line",
       smf::File(0, 96)
           .Add(Lyrics({"\\When ", "I ", "find/", "my", "self ", "in ",
                        "\\times ", "of ", "trou", "ble"},
                       0x01)
                    .End())
           .ToBytes(),
       KarSource::kTextEvents, 0,
       {"\\When ", "I ", "find/", "my", "self ", "in ", "\\times ", "of ", "trou", "ble"}},
      {"format 1 Lyric events with CR and LF, on the second track",
       smf::File(1, 96)
           .Add(smf::Track().Text(0, 0x03, "Title").End())
           .Add(Lyrics({"Hel", "lo ", "world\r", "\r", "and ", "bye\r\n", "\nNext ", "verse\x01", "ends"}).End())
           .ToBytes(),
       KarSource::kLyricEvents, 1,
       {"\\Hel", "lo ", "world//", "and ", "bye", "\\Next ", "verse", "ends"}},
      {"a '.kar' without an information line, words on the second of three tracks",
       smf::File(1, 96)
           .Add(smf::Track().End())
           .Add(Lyrics({"\\Ma", "ry ", "had ", "a ", "lit", "tle ", "/lamb, ", "lit", "tle ", "lamb"}, 0x01).End())
           .Add(Notes().End())
           .ToBytes(),
       KarSource::kTextEvents, 1,
       {"\\Ma", "ry ", "had ", "a ", "lit", "tle /", "lamb, ", "lit", "tle ", "lamb"}},
      {"the same words twice: the Lyric events win",
       smf::File(1, 96)
           .Add(smf::Track().End())
           .Add(Lyrics({"\\one ", "two ", "three ", "four ", "/five ", "six ", "se", "ven", "eight"}, 0x01).End())
           .Add(Lyrics({"one ", "two ", "three ", "four ", "\rfive ", "six ", "se", "ven", "eight"}).End())
           .ToBytes(),
       KarSource::kLyricEvents, 2,
       {"\\one ", "two ", "three ", "four /", "five ", "six ", "se", "ven", "eight"}},
      {"one word per event and no spaces: spaces added, not after a hyphen",
       smf::File(1, 96).Add(smf::Track().End()).Add(Lyrics({"\nSol-", "diers", "of", "the", "Cross,", "\na-",
                                                            "rise", "and", "sing"}).End()).ToBytes(),
       KarSource::kLyricEvents, 1,
       {"\\Sol-", "diers ", "of ", "the ", "Cross,", "\\a-", "rise ", "and ", "sing"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SongLoadResult r = smf::Load(c.file);
    ASSERT_TRUE(r.song);
    EXPECT_EQ(LyricsOf(r.song.get()).source, c.source);
    EXPECT_EQ(r.song->mKarSourceTrack, r.song->GetTrack(c.sourceTrack));
    // Runs the extraction again on the track and source that loading chose, to have the syllables
    // with their dates to compare with the karaoke track built during the load.
    const std::vector<KarSyllable> syllables =
        FallbackSyllables({r.song->mKarSourceTrack, c.source}, r.song->GetDivision());
    EXPECT_EQ(Texts(syllables), c.syllables);

    // One karaoke event per syllable, at its date, laid out as for a '.kar' lyric.
    const IndTrack* kar = r.song->mKarVirtualTrack;
    // Stops the test on a mismatch, since the loop below uses the event index to read syllables.
    ASSERT_EQ(kar->mNEvents, static_cast<int32_t>(syllables.size()));
    // The song's lyrics text is its syllables, one after the other.
    std::string lyrics;
    // The marks are part of this text, so the positions checked below count '\' and '/' as
    // characters.
    for (const KarSyllable& s : syllables) lyrics += s.text;
    EXPECT_EQ(LyricsOf(r.song.get()).text, lyrics);
    for (int32_t i = 0; i < kar->mNEvents; ++i) {
      const smf::Bytes data = smf::EventData(kar->GetEvent(i));
      ASSERT_GE(data.size(), 12u);
      EXPECT_EQ(data[0], kKaraokeMetaType);
      EXPECT_EQ(data[1], kKaraokePrmRecSize);
      // The record starts at byte 2, after the type and length bytes, and its text at byte 10,
      // eight bytes into the record.
      const KaraokePrmRec rec = KaraokePrmRecFromBytes(data.data() + 2);
      const std::string& text = syllables[size_t(i)].text;
      const int32_t date = kar->GetEvent(i).mDate;  // a copy: the record is packed
      EXPECT_EQ(date, syllables[size_t(i)].date);
      EXPECT_EQ(std::string(data.begin() + 10, data.begin() + 10 + rec.txtLen), text);
      const std::string sung = text[0] == '\\' ? text.substr(1) : text;
      // relPosLeft counts from prgrNum, so their sum is an offset in the whole text. A leading '\'
      // is outside the range, while trailing slashes are inside it. In the second case 21
      // characters precede "\Next ", so the sum must be 22, where the N stands.
      EXPECT_EQ(lyrics.substr(size_t(rec.prgrNum + rec.relPosLeft), sung.size()), sung) << "syllable " << i;
      // relPosRight is the last character itself, not one past it: for "Next ", five characters,
      // the two positions differ by 4.
      EXPECT_EQ(rec.relPosRight - rec.relPosLeft + 1, static_cast<int>(sung.size()));
    }
  }
}

TEST(KarFallbackSource, KaraokeConventionFirstAndTooFewEventsAreNoLyrics) {
  struct Case {
    const char* name;
    smf::Bytes file;
    KarSource source;
    size_t records;
  };
  // Lyric events in track 0 of a format-0 file: the karaoke convention finds them.
  const smf::Bytes format0 = smf::File(0, 96).Add(Lyrics({"Hel", "lo"}).End()).ToBytes();
  // One event short of the minimum. The empty first track keeps the karaoke convention from
  // finding the words, so the fallback has to decide.
  const smf::Bytes sevenLyrics =
      smf::File(1, 96).Add(smf::Track().End()).Add(Lyrics({"a", "b", "c", "d", "e", "f", "g"}).End()).ToBytes();
  // Eight text events, none marked: remarks, not words.
  const smf::Bytes remarks = smf::File(0, 96).Add(Lyrics(kEight, 0x01).End()).ToBytes();
  // The format 0 case passes with two events, so the minimum of eight does not bind the karaoke
  // convention. The wordless case has eight events on purpose: it is refused for its content, not
  // for its number.
  const Case cases[] = {
      {"format 0 Lyric events", format0, KarSource::kKar, 2},
      {"seven Lyric events", sevenLyrics, KarSource::kNone, 0},
      {"eight unmarked text events", remarks, KarSource::kNone, 0},
      {"eight Lyric events with no words in them",
       smf::File(1, 96).Add(smf::Track().End()).Add(Lyrics({"\r", "\n", " ", "", "\x01", "\r\n", "  ", "\t"}).End()).ToBytes(),
       KarSource::kNone, 0},
      {"eight Lyric events", smf::File(1, 96).Add(smf::Track().End()).Add(Lyrics(kEight).End()).ToBytes(),
       KarSource::kLyricEvents, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SongLoadResult r = smf::Load(c.file);
    EXPECT_EQ(LyricsOf(r.song.get()).source, c.source);
    // The karaoke track exists even when no words are found; it then holds no events.
    EXPECT_EQ(size_t(r.song->mKarVirtualTrack->mNEvents), c.records);
    if (c.source == KarSource::kNone) {
      EXPECT_EQ(r.song->mKarSourceTrack, r.song->GetTrack(0));  // the karaoke convention's choice stays
    }
  }
  EXPECT_STREQ(KarSourceName(KarSource::kKar), "kar");
  EXPECT_STREQ(KarSourceName(KarSource::kLyricEvents), "lyric-events");
  EXPECT_STREQ(KarSourceName(KarSource::kTextEvents), "text-events");
  // No lyrics gives a null pointer rather than an empty name, so a caller must test it before
  // using it as a string.
  EXPECT_EQ(KarSourceName(KarSource::kNone), nullptr);
}

// Words with no marks are broken at the music's pauses into lines that fit.
TEST(KarLineBreaker, LinesAtPausesAndWithinFortyCharacters) {
  struct Word {
    int32_t gapBefore;  // ticks; a beat is 96
    std::string text;
  };
  struct Case {
    const char* name;
    std::vector<Word> words;
    std::vector<std::string> expected;
  };
  // Gaps of 48 ticks are half a beat, too short to count as a pause, so only length can break
  // these words.
  auto even = [](const std::vector<std::string>& texts) {
    std::vector<Word> w;
    for (const std::string& t : texts) w.push_back({48, t});
    return w;
  };
  // Fifty characters in all, over the limit of 40. The boundary nearest the middle is after "eeee
  // ", at 26, but the comma after "dddd" at 21 wins and leaves lines of 21 and 29.
  const std::vector<std::string> ten = {"aaaa ", "bbbb ", "cccc ", "dddd, ", "eeee ",
                                        "ffff ", "gggg ", "hhhh ", "iiii ", "jjjj"};
  std::vector<Word> paused;  // five lines of 15 characters, a pause of a beat and a half after each
  for (int line = 0; line < 5; ++line)
    for (int w = 0; w < 3; ++w) paused.push_back({w == 0 ? 144 : 48, std::string(4, char('a' + line)) + ' '});
  std::vector<Word> longPause = paused;
  // Index 6 is the first word of the third line, at three words a line.
  longPause[6].gapBefore = 960;  // the third line comes after ten beats
  // In the pause cases the gap of 192 ticks is two beats: it breaks after "Twinkle twinkle little
  // ", 23 characters, but not after "Oh ", which has 3. A paragraph mark restarts the line count:
  // with the long pause, "eeee " is the third line of its paragraph and gets no '\', whereas with
  // even pauses it would be a fifth line and does. The last case has 42 letters and is cut after
  // 20.
  const Case cases[] = {
      {"short and even: one line", even({"\\one ", "two ", "three"}), {"\\one ", "two ", "three"}},
      {"a pause after twelve characters ends the line",
       {{0, "\\Twinkle "}, {48, "twinkle "}, {48, "lit"}, {48, "tle "}, {192, "star "}, {48, "how "}},
       {"\\Twinkle ", "twinkle ", "lit", "tle /", "star ", "how "}},
      {"a pause before twelve characters does not",
       {{0, "\\Oh "}, {192, "my "}, {48, "love "}, {48, "is "}, {48, "here"}},
       {"\\Oh ", "my ", "love ", "is ", "here"}},
      {"too long: cut where a clause ends, near the middle", even(ten),
       {"aaaa ", "bbbb ", "cccc ", "dddd, /", "eeee ", "ffff ", "gggg ", "hhhh ", "iiii ", "jjjj"}},
      {"four lines a paragraph", paused,
       {"aaaa ", "aaaa ", "aaaa /", "bbbb ", "bbbb ", "bbbb /", "cccc ", "cccc ", "cccc /", "dddd ", "dddd ",
        "dddd ", "\\eeee ", "eeee ", "eeee "}},
      {"a long pause after two lines starts a paragraph", longPause,
       {"aaaa ", "aaaa ", "aaaa /", "bbbb ", "bbbb ", "bbbb ", "\\cccc ", "cccc ", "cccc /", "dddd ", "dddd ",
        "dddd /", "eeee ", "eeee ", "eeee "}},
      {"a word longer than a line is cut between syllables",
       even({"\\Supercali", "fragilistic", "expialido", "cious", "ness", "es", "ly"}),
       {"\\Supercali", "fragilistic/", "expialido", "cious", "ness", "es", "ly"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<KarSyllable> syllables;
    int32_t date = 0;
    // Turns gaps into absolute dates by adding them up: gaps 0, 48, 192 give dates 0, 48, 240.
    for (const Word& w : c.words) syllables.push_back({date += w.gapBefore, w.text});
    BreakUnmarkedLines(syllables, 96);
    // The breaker edits the syllables in place and adds or removes none: a line break is appended
    // to the syllable before it, a paragraph mark is put in front of the one after it.
    EXPECT_EQ(Texts(syllables), c.expected);
  }
}
