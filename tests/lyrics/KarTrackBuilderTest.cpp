// The karaoke track builder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lyrics/KarTextEvent.h"
#include "lyrics/KarTrackBuilder.h"
#include "lyrics/SongLyricsBuilder.h"
#include "platform/VyrError.h"
#include "support/SmfBytes.h"
#include "song/TrackCursor.h"

using smf::Bytes;

namespace {

// Expected and actual records are compared in this form. left and right are inclusive positions
// counted from the paragraph start prgr, while txtLen counts the stored bytes, a leading backslash
// included.
struct Rec {
  int32_t date;
  int16_t left, right, prgr, txtLen;
  std::string text;
  // Compares all the fields, so comparing two vectors of records also checks their number and
  // order.
  bool operator==(const Rec&) const = default;
};

// gtest picks this up by argument-dependent lookup and prints readable records when a comparison
// fails.
std::ostream& operator<<(std::ostream& os, const Rec& r) {
  return os << "{" << r.date << ": " << r.left << ".." << r.right << " @" << r.prgr << " len " << r.txtLen
            << " '" << r.text << "'}";
}

/// The records the builder's own rule (Build) makes from the song's source
/// track, checking each event's layout on the way. The song's loader chooses
/// among layers and opens the first paragraph (tests/karaoke/KarWordsTest).
std::vector<Rec> Records(const IndSong& song) {
  std::vector<Rec> out;
  IndTrack* kar = song.mKarVirtualTrack;
  EXPECT_NE(kar, nullptr);
  // EXPECT_NE records the failure but carries on, and gtest's ASSERT macros can't be used in a
  // function that returns a value, so the null track is left here by hand.
  if (!kar) return out;
  KarTrackBuilder builder;
  builder.SetDestTrack(kar);
  builder.SetSourceTrack(song.mKarSourceTrack);
  // Format 0 takes lyric events. Other formats take text events of types 1 to 15, starting after
  // the first '@' line. The result replaces the records made while loading.
  builder.Build(song.GetFormat() == 0);
  for (TrackCursor c(*kar); !c.AtEnd(); c.Next()) {
    const MEvent* e = &c.Event();
    const Bytes data = smf::EventData(*e);
    EXPECT_EQ(e->mStatus, 0xFF);
    EXPECT_GE(data.size(), 12u);
    // The reads below need the fixed 12 bytes, so a shorter event is reported above and then
    // passed over.
    if (data.size() < 12) continue;
    EXPECT_EQ(data[0], 0x70);
    EXPECT_EQ(data[1], 10);  // the declared length is always 10
    const KaraokePrmRec r = KaraokePrmRecFromBytes(data.data() + 2);
    // The text starts at byte 10 and two more bytes follow it: "Hel" gives 15 bytes, with the text
    // in bytes 10 to 12.
    EXPECT_EQ(data.size(), static_cast<std::size_t>(r.txtLen) + 12);
    out.push_back(Rec{e->mDate, r.relPosLeft, r.relPosRight, r.prgrNum, r.txtLen,
                      std::string(data.begin() + 10, data.begin() + 10 + r.txtLen)});
  }
  return out;
}

/// A format-1 song of three tracks whose third carries the given events.
SongLoadResult Format1(const smf::Track& lyrics) {
  // Two tracks without lyrics come first because, with three or more tracks, the source is the one
  // at index 2.
  return smf::Load(smf::File(1, 96).Add(smf::Track().End()).Add(smf::Track().End()).Add(lyrics).ToBytes());
}

}  // namespace

TEST(KarTrackBuilder, WorkedCase) {
  smf::Track t = smf::Track()
                     .Text(0, 1, "@KMIDI KARAOKE FILE")
                     .Text(0, 1, "@TTitle")
                     .Text(10, 1, "Hel")
                     .Text(10, 1, "lo/")
                     .Text(10, 1, "world")
                     .Text(10, 1, "\\Next")
                     .Text(10, 1, " line");
  SongLoadResult r = Format1(t);
  // The three tracks of the file plus the karaoke track added on loading.
  ASSERT_EQ(r.song->GetNumTracks(), 4);
  EXPECT_EQ(r.song->mKarSourceTrack, r.song->GetTrack(2));
  // The first paragraph holds 3 + 3 + 5 = 11 characters, the '/' among them. The backslash takes
  // position 11, so the next paragraph starts at 12 and positions restart at 0: "Next" is 0..3
  // although its txtLen is 5.
  const std::vector<Rec> expected = {
      {10, 0, 2, 0, 3, "Hel"},   {20, 3, 5, 0, 3, "lo/"},      {30, 6, 10, 0, 5, "world"},
      {40, 0, 3, 12, 5, "\\Next"}, {50, 4, 8, 12, 5, " line"},
  };
  EXPECT_EQ(Records(*r.song), expected);
}

TEST(KarTrackBuilder, SourceTrackChoice) {
  smf::Track lyrics = smf::Track().Text(0, 1, "@K").Text(5, 1, "la");
  // Fewer than three tracks: track 0.
  SongLoadResult two = smf::Load(smf::File(1, 96).Add(lyrics).Add(smf::Track().End()).ToBytes());
  EXPECT_EQ(two.song->mKarSourceTrack, two.song->GetTrack(0));
  // "@K" turns collection on without making a record, which leaves "la".
  EXPECT_EQ(Records(*two.song).size(), 1u);
  // Three or more: track 2, so lyrics in track 0 give nothing.
  SongLoadResult three =
      smf::Load(smf::File(1, 96).Add(lyrics).Add(smf::Track().End()).Add(smf::Track().End()).ToBytes());
  EXPECT_EQ(three.song->mKarSourceTrack, three.song->GetTrack(2));
  EXPECT_TRUE(Records(*three.song).empty());
}

TEST(KarTrackBuilder, Format1Selection) {
  smf::Track t = smf::Track()
                     .Text(0, 5, "before")  // before the first information line: ignored
                     .Text(0, 1, "")        // an empty text is never an information line
                     .Text(1, 1, "@KMIDI")  // switches collection on, no record
                     .Text(2, 5, "a")
                     .Text(3, 1, "@Iinfo")  // later information lines: no record
                     .Text(4, 3, "b")       // any text type 1-15 counts
                     .Meta(5, 0x7F, {'c'})  // not a text type
                     .Text(6, 15, "d");
  // Dates are running sums of the deltas, and events that give no record still move time on: "b"
  // falls at 1 + 2 + 3 + 4 = 10 and "d" at 10 + 5 + 6 = 21. They take no text position, so the
  // three letters sit at 0, 1 and 2.
  const std::vector<Rec> expected = {{3, 0, 0, 0, 1, "a"}, {10, 1, 1, 0, 1, "b"}, {21, 2, 2, 0, 1, "d"}};
  EXPECT_EQ(Records(*Format1(t).song), expected);
}

TEST(KarTrackBuilder, Format0Selection) {
  smf::Track t = smf::Track()
                     .Lyric(0, "@at")      // every lyric event, '@' or not
                     .Text(1, 1, "text")   // other text types: none
                     .Lyric(2, "b");
  SongLoadResult r = smf::Load(smf::File(0, 96).Add(t).ToBytes());
  // Here '@' is ordinary text and fills position 0, so "b" starts at 3. The skipped text event
  // still adds its tick to the date.
  const std::vector<Rec> expected = {{0, 0, 2, 0, 3, "@at"}, {3, 3, 3, 0, 1, "b"}};
  EXPECT_EQ(Records(*r.song), expected);
}

TEST(KarTrackBuilder, ParagraphsAndEmptyTexts) {
  struct Case {
    const char* what;
    std::vector<std::string> lyrics;
    std::vector<Rec> records;
  };
  // right is left plus the sung characters minus 1, so a record with none ends one before it
  // starts: 0..-1 for a lone backslash, 2..1 for an empty lyric after "ab". Both still get a
  // record. A lone backslash after "ab" starts paragraph 2 + 1 = 3.
  const Case cases[] = {
      {"backslash alone", {"ab", "\\", "c"}, {{0, 0, 1, 0, 2, "ab"}, {0, 0, -1, 3, 1, "\\"}, {0, 0, 0, 3, 1, "c"}}},
      {"empty lyric", {"ab", "", "c"}, {{0, 0, 1, 0, 2, "ab"}, {0, 2, 1, 0, 0, ""}, {0, 2, 2, 0, 1, "c"}}},
      {"first lyric opens a paragraph", {"\\ab", "c"}, {{0, 0, 1, 1, 3, "\\ab"}, {0, 2, 2, 1, 1, "c"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    smf::Track t;
    for (const std::string& l : c.lyrics) t.Lyric(0, l);
    EXPECT_EQ(Records(*smf::Load(smf::File(0, 96).Add(t).ToBytes()).song), c.records);
  }
}

TEST(KarTrackBuilder, LongAndMultiByteLengths) {
  const std::string longLyric(200, 'x');
  smf::Track t = smf::Track()
                     .Lyric(0, "ab")
                     // A length field of two bytes (non-minimal): skipped, position unmoved.
                     .Raw({0x00, 0xFF, 0x05, 0x80, 0x02, 'y', 'y'})
                     .Lyric(0, "c")
                     // Over 127 bytes: stored as 0x7F and 127 bytes, taken as such.
                     .Lyric(0, longLyric);
  // "c" follows "ab" directly at 2, and the long lyric runs from 3 to 3 + 127 - 1 = 129.
  const std::vector<Rec> expected = {
      {0, 0, 1, 0, 2, "ab"}, {0, 2, 2, 0, 1, "c"}, {0, 3, 129, 0, 127, std::string(127, 'x')}};
  EXPECT_EQ(Records(*smf::Load(smf::File(0, 96).Add(t).ToBytes()).song), expected);
}

TEST(KarTrackBuilder, TextEventRule) {
  struct Case {
    const char* what;
    Bytes data;
    bool used;
  };
  // An event is used when its type is 1 to 15, its length fits one byte below 0x80 and that many
  // bytes really follow. The long case is the upper limit: type, length and 127 characters make
  // 129 bytes.
  const Case cases[] = {
      {"plain", {0x05, 0x02, 'a', 'b'}, true},
      {"empty", {0x05, 0x00}, true},
      {"two-byte length", {0x05, 0x81, 0x00}, false},
      {"length beyond the bytes", {0x05, 0x7F, 'a'}, false},
      {"no length byte", {0x05}, false},
      {"type 0", {0x00, 0x01, 'a'}, false},
      {"type 16", {0x10, 0x01, 'a'}, false},
      {"long", [] { Bytes b{0x01, 0x7F}; b.resize(129, 'z'); return b; }(), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const MEvent e{0, 0xFF, static_cast<int16_t>(c.data.size()), c.data.data()};
    unsigned char type = 0;
    const unsigned char* text = nullptr;
    int16_t len = -1;
    EXPECT_EQ(GetKarTextEvent(e, &type, &text, &len), c.used);
    if (c.used) {
      EXPECT_EQ(type, c.data[0]);
      EXPECT_EQ(len, c.data[1]);
      // The text pointer leads into the event's own bytes, past type and length. For the empty
      // case it is one past the end, so len must be looked at before reading.
      EXPECT_EQ(text, e.DataPtr() + 2);
    }
  }
}

TEST(KarTrackBuilder, WithoutTracks) {
  IndSong song;
  song.CreateKarTrack();
  // With no source track the update leaves the karaoke track empty instead of failing, whereas a
  // builder without a destination throws.
  UpdateKarTrack(&song);
  EXPECT_EQ(song.GetNumTracks(), 1);
  EXPECT_EQ(song.mKarSourceTrack, nullptr);
  EXPECT_EQ(song.mKarVirtualTrack->mNEvents, 0);

  KarTrackBuilder builder;
  EXPECT_THROW(builder.Build(1), VyrError);  // no destination
}

TEST(KarTrackBuilder, RebuildStartsAfresh) {
  SongLoadResult r = smf::Load(smf::File(0, 96).Add(smf::Track().Lyric(0, "a").Lyric(1, "b")).ToBytes());
  // Loading has already built the track once, so the update below is a second build and Records
  // makes a third.
  ASSERT_EQ(r.song->mKarVirtualTrack->mNEvents, 2);
  UpdateKarTrack(r.song.get());
  // If a build added to the old records there would be more than two, and if it kept the old
  // position "a" would not be back at 0.
  const std::vector<Rec> expected = {{0, 0, 0, 0, 1, "a"}, {1, 1, 1, 0, 1, "b"}};
  EXPECT_EQ(Records(*r.song), expected);
}
