// A song's timed lyrics at once: the real engine on its virtual clock, the
// karaoke engine drawing on the terminal display; the lines of examples/demo.kar
// checked against the song's karaoke records.
#include "tools/vyrplay/TimedLyrics.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "lyrics/KarLyrics.h"
#include "lyrics/KarTrackBuilder.h"
#include "songload/SongLoader.h"
#include "song/TempoMap.h"
#include "support/MemoryFile.h"
#include "song/TrackCursor.h"

namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t begin = 0;
  for (size_t end; (end = text.find('\n', begin)) != std::string::npos; begin = end + 1)
    lines.push_back(text.substr(begin, end - begin));
  return lines;
}

}  // namespace

namespace {

struct TimedLine {
  int64_t us;
  std::string text;
};

// The lines of a karaoke song from its records alone: a line begins with each
// paragraph and at each record whose syllable opens with a line mark; its time
// is its first record's, through the tempo map.
std::vector<TimedLine> LinesFromRecords(const IndSong& song) {
  const TempoMap map(song);
  UHandle lyrics;
  KarTitles titles;
  LoadLyricsText(&song, &lyrics, &titles);
  const char* text = reinterpret_cast<const char*>(*lyrics.mMacH);
  std::vector<TimedLine> lines;
  const IndTrack* kar = song.mKarVirtualTrack;
  int16_t paragraph = -1;
  for (TrackCursor c(*kar); !c.AtEnd(); c.Next()) {
    const MEvent& e = c.Event();
    const KaraokePrmRec rec = KaraokePrmRecFromBytes(e.DataPtr() + 2);
    std::string syllable(text + rec.prgrNum + rec.relPosLeft, rec.relPosRight - rec.relPosLeft + 1);
    const bool lineMark = !syllable.empty() && syllable[0] == '/';
    if (lineMark) syllable.erase(0, 1);
    if (lines.empty() || lineMark || rec.prgrNum != paragraph) lines.push_back({map.NsAt(e.mDate) / 1000, ""});
    paragraph = rec.prgrNum;
    lines.back().text += syllable;
  }
  for (TimedLine& line : lines)
    while (!line.text.empty() && line.text.back() == ' ') line.text.pop_back();
  return lines;
}

int64_t ParseTime(const std::string& line) {
  int minutes = 0, seconds = 0, hundredths = 0;
  if (std::sscanf(line.c_str(), "[%d:%d.%d]", &minutes, &seconds, &hundredths) != 3) return -1;
  return ((minutes * 60 + seconds) * 100 + hundredths) * int64_t{10000};
}

}  // namespace

TEST(TimedLyrics, TheDemoSongsTitlesThenItsLinesInOrderAtTheTimesOfTheirRecords) {
  SongLoadResult loaded = LoadSongFromFile(VYR_EXAMPLES_DIR "/demo.kar");
  ASSERT_EQ(loaded.readResult, 0);
  const std::vector<TimedLine> expected = LinesFromRecords(*loaded.song);
  ASSERT_EQ(expected.size(), 6u);  // two lines in each of three paragraphs
  EXPECT_EQ(expected[0].text, "Twinkle, twinkle, little star,");

  MemoryFile out;
  EXPECT_EQ(PrintTimedLyrics(VYR_EXAMPLES_DIR "/demo.kar", out.File()), "");
  const std::vector<std::string> lines = Lines(out.Text());
  ASSERT_EQ(lines.size(), 3 + expected.size()) << out.Text();
  EXPECT_EQ(lines[0], "Twinkle, Twinkle, Little Star");
  EXPECT_EQ(lines[1], "Traditional, words by Jane Taylor");
  EXPECT_EQ(lines[2], "vyrplayer demo");
  for (size_t i = 0; i < expected.size(); ++i) {
    const std::string& line = lines[3 + i];
    SCOPED_TRACE(line);
    EXPECT_EQ(line.substr(line.find("] ") + 2), expected[i].text);
    // Printed in hundredths, cut, not rounded.
    EXPECT_EQ(ParseTime(line), expected[i].us / 10000 * 10000);
  }
}
