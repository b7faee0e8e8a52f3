// vyrplay --export: a song built here exported to each format and read back,
// every syllable's time against its karaoke record through the tempo map.
#include "tools/vyrplay/LyricsExport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "song/KaraokeRecord.h"
#include "songload/SongLoader.h"
#include "song/TempoMap.h"
#include "song/TrackCursor.h"
#include "support/PrivateDir.h"
#include "support/SmfBytes.h"
#include "support/TempFile.h"

namespace {

// Two lines of words in the '.kar' convention, on a tune that the words follow
// 10 ticks late (within the melody window); a tempo change in the middle of the
// first line so that times are not a multiple of one beat.
const char* const kSyllables[] = {"\\Hel", "lo ", "Caf\xC3\xA9 ", "/wor", "ld"};
// One key for each syllable, by the same index; the UltraStar test reads its expected pitches from
// here.
const uint8_t kKeys[] = {60, 62, 64, 65, 67};
// Ticks from one syllable to the next, so the words fall at 96, 192, 336, 436 and 484. Each must
// be at least 40, or the unsigned delta of the next note in Song() wraps.
const uint32_t kDeltas[] = {96, 96, 144, 100, 48};

// Without words the text track is left out of the file, but tempo and tune stay, so only the
// lyrics are missing.
smf::Bytes Song(bool words = true) {
  smf::Track tempo;
  tempo.Tempo(0, 500000).Tempo(150, 437500).End();
  smf::Track tune;
  tune.Text(0, 3, "Lead").Program(0, 0, 73);
  smf::Track text;
  // Type 3 is a track name, type 1 plain text. The first @T line is expected back as the title,
  // the second as the artist.
  text.Text(0, 3, "Words").Text(0, 1, "@KMIDI KARAOKE FILE").Text(0, 1, "@TThe song").Text(0, 1, "@TThe singer");
  uint32_t at = 0, noteEnd = 0;  // ticks
  for (std::size_t i = 0; i < std::size(kSyllables); ++i) {
    at += kDeltas[i];
    text.Text(kDeltas[i], 1, kSyllables[i]);
    // The delta runs from the end of the previous note: the second syllable is at 192, its note at
    // 202, the first note ended at 146, so the delta is 56.
    tune.NoteOn(at + 10 - noteEnd, 0, kKeys[i], 90).NoteOff(40, 0, kKeys[i]);
    noteEnd = at + 50;
  }
  smf::File file(1, 96);
  file.Add(tempo).Add(tune.End());
  if (words) file.Add(text.End());
  return file.ToBytes();
}

// Gives an empty string when the file cannot be opened, so a missing export shows up as failed
// matches.
std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Each record's time in centiseconds, cut as --lyrics cuts it, scaled by the tempo control.
std::vector<int64_t> RecordCentis(const smf::Bytes& bytes, int tempoPercent = 100) {
  const SongLoadResult loaded = smf::Load(bytes);
  const TempoMap map(*loaded.song);
  std::vector<int64_t> cs;
  // The tempo is applied before the cut to centiseconds. The third syllable, at 1628.9 ms, gives
  // 162 at 100 percent but 325 at 50, where doubling the cut value would give 324.
  for (TrackCursor c(*loaded.song->mKarVirtualTrack); !c.AtEnd(); c.Next())
    cs.push_back(map.NsAt(c.Event().mDate) * 100 / tempoPercent / 10'000'000);
  return cs;
}

// Hours come last because LRC times have none; the ASS test passes its first captured field there.
int64_t Centis(const std::string& mm, const std::string& ss, const std::string& cc, const std::string& hh = "0") {
  return ((std::stoll(hh) * 60 + std::stoll(mm)) * 60 + std::stoll(ss)) * 100 + std::stoll(cc);
}

// The extension of name picks the format. The check is an EXPECT because ASSERT cannot be used in
// a function that returns a value.
std::string Export(const TempFile& song, const std::string& name, const ExportOptions& options = {}) {
  const std::string out = PrivateDir() + "/" + name;
  EXPECT_EQ(ExportLyricsToFile(out, song.Path().c_str(), options), 0);
  return Read(out);
}

}  // namespace

TEST(LyricsExport, LrcHasTheTitlesAndEachSyllableAtItsRecordsTime) {
  const TempFile song(Song());
  for (int tempo : {100, 50}) {
    SCOPED_TRACE(tempo);
    ExportOptions options;
    options.tempoPercent = static_cast<int16_t>(tempo);
    const std::string lrc = Export(song, "song.lrc", options);
    EXPECT_EQ(lrc.rfind("[ti:The song]\n[ar:The singer]\n", 0), 0u) << lrc;
    std::vector<int64_t> words, lines;
    std::string text;
    // The digits keep the title tags, such as [ti:...], from matching as line times.
    const std::regex word(R"(<(\d+):(\d\d)\.(\d\d)>([^<\n]*))"), line(R"(\[(\d+):(\d\d)\.(\d\d)\])");
    for (std::sregex_iterator it(lrc.begin(), lrc.end(), word), end; it != end; ++it) {
      words.push_back(Centis((*it)[1], (*it)[2], (*it)[3]));
      text += (*it)[4].str() + "|";
    }
    for (std::sregex_iterator it(lrc.begin(), lrc.end(), line), end; it != end; ++it)
      lines.push_back(Centis((*it)[1], (*it)[2], (*it)[3]));
    const std::vector<int64_t> expected = RecordCentis(Song(), tempo);
    // Seven times for five syllables: indices 0 to 2 are the first line, 3 its closing time, 4 and
    // 5 the second line, 6 its closing time. The closing times themselves are not compared.
    ASSERT_EQ(words.size(), expected.size() + 2) << "a closing time after each line";
    // The line and paragraph marks are gone, and so is the space that ended the first line; the
    // empty pieces are the closing times.
    EXPECT_EQ(text, "Hel|lo |Caf\xC3\xA9||wor|ld||");
    EXPECT_EQ(std::vector<int64_t>(words.begin(), words.begin() + 3), std::vector<int64_t>(expected.begin(), expected.begin() + 3));
    EXPECT_EQ(std::vector<int64_t>(words.begin() + 4, words.begin() + 6), std::vector<int64_t>(expected.begin() + 3, expected.end()));
    EXPECT_EQ(lines, (std::vector<int64_t>{expected[0], expected[3]}));
  }
}

TEST(LyricsExport, AssLinesInTheClassicColoursWhoseDurationsAddUpToTheirLength) {
  const TempFile song(Song());
  const std::string ass = Export(song, "song.ass");
  EXPECT_NE(ass.find("Style: Karaoke,Sans,48,&H0000FFFF,&H0080FF80,&H005C0000,&H005C0000,"), std::string::npos);
  EXPECT_NE(ass.find(",,The song\\NThe singer\n"), std::string::npos) << "the titles first";
  const std::vector<int64_t> expected = RecordCentis(Song());
  // The effect field "karaoke" keeps the titles' event out, so that only the sung lines are
  // counted below.
  const std::regex dialogue(R"(Dialogue: 0,(\d+):(\d\d):(\d\d)\.(\d\d),(\d+):(\d\d):(\d\d)\.(\d\d),Karaoke,,0,0,0,karaoke,(.*))");
  const std::regex k(R"(\{\\(k|kf)(\d+)\}([^{]*))");
  std::vector<int64_t> times;
  int lines = 0;
  for (std::sregex_iterator it(ass.begin(), ass.end(), dialogue), end; it != end; ++it, ++lines) {
    const int64_t start = Centis((*it)[2], (*it)[3], (*it)[4], (*it)[1]);
    const int64_t stop = Centis((*it)[6], (*it)[7], (*it)[8], (*it)[5]);
    EXPECT_LT(start, stop);
    int64_t at = start;
    const std::string body = (*it)[9];
    for (std::sregex_iterator s(body.begin(), body.end(), k), e; s != e; ++s) {
      // Only a kf part carries a syllable; a k part is a wait that just moves the time on. The
      // second and third syllables start at 97 and 162, so the parts between must add up to 65.
      if ((*s)[1] == "kf") times.push_back(at);
      at += std::stoll((*s)[2]);
    }
    EXPECT_EQ(at, stop) << "the durations add up to the line: " << body;
  }
  EXPECT_EQ(lines, 2);
  EXPECT_EQ(times, expected);
}

TEST(LyricsExport, UltraStarBeatsOfTenMillisecondsAndThePitchesOfTheMelody) {
  const TempFile song(Song());
  const std::vector<int64_t> expected = RecordCentis(Song());
  for (int key : {0, 2}) {
    SCOPED_TRACE(key);
    ExportOptions options;
    options.key = static_cast<int16_t>(key);
    const std::string txt = Export(song, "song.txt", options);
    EXPECT_NE(txt.find("#TITLE:The song\n#ARTIST:The singer\n"), std::string::npos);
    EXPECT_EQ(txt.find("#MP3"), std::string::npos);
    // UltraStar counts four beats to each BPM beat, so 1500 makes a beat of 10 ms, one
    // centisecond. The gap is in milliseconds, hence the factor of 10.
    EXPECT_NE(txt.find("#BPM:1500\n#GAP:" + std::to_string(expected[0] * 10) + "\n"), std::string::npos);
    const std::regex note(R"(: (\d+) (\d+) (-?\d+) ([^\n]*))");
    std::size_t i = 0;
    for (std::sregex_iterator it(txt.begin(), txt.end(), note), end; it != end; ++it, ++i) {
      // Stops before expected and kKeys are read past their end if the export has too many notes.
      ASSERT_LT(i, expected.size());
      // Beats count from the gap: the second syllable, at 97 with the first at 50, starts on beat
      // 47.
      EXPECT_EQ(std::stoll((*it)[1]), expected[i] - expected[0]);
      // Pitch 0 is MIDI key 60, and the key option shifts it: 62 gives 2, or 4 with key 2.
      EXPECT_EQ(std::stoi((*it)[3]), kKeys[i] + key - 60);
      EXPECT_GE(std::stoll((*it)[2]), 1);
    }
    EXPECT_EQ(i, expected.size());
    EXPECT_NE(txt.find("\n- "), std::string::npos) << "a line break";
    EXPECT_EQ(txt.substr(txt.size() - 2), "E\n");
  }
}

TEST(LyricsExport, ASongWithoutWordsIsToldAndAnEarlierFileStays) {
  const TempFile song(Song(false));
  const std::string out = PrivateDir() + "/nowords.lrc";
  // The temporary stream closes at the end of this statement, so the text is in the file before
  // the export runs.
  std::ofstream(out) << "earlier";
  EXPECT_EQ(ExportLyricsToFile(out, song.Path().c_str(), {}), 1);
  EXPECT_EQ(Read(out), "earlier");
  EXPECT_EQ(ExportLyricsToFile(PrivateDir() + "/x.srt", song.Path().c_str(), {}), 1) << "no such format";
  // The extension is matched whatever its case, and a dot in a directory name does not count as
  // one.
  EXPECT_EQ(ExportFormatFor("a/B.LRC"), ExportFormat::kLrc);
  EXPECT_EQ(ExportFormatFor("a.b/c"), std::nullopt);
}
