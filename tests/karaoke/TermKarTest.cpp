// The terminal display: its two styles on hand-made calls, and examples/demo.kar
// played through the real engine on a virtual clock, the karaoke engine drawing
// on it, its timed lines checked against the song's karaoke records.
#include "karaoke/TermKar.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/MIDIPlayerEngine.h"
#include "engine/virtual/VirtualClock.h"
#include "karaoke/KarEngine.h"
#include "song/KarTrackBuilder.h"
#include "song/SongLoader.h"
#include "song/TempoMap.h"
#include "support/RecordingDevice.h"

namespace {

// What a display writes, read back as text.
class Capture {
 public:
  Capture() : mFile(open_memstream(&mBuffer, &mSize)) {}
  ~Capture() {
    std::fclose(mFile);
    std::free(mBuffer);
  }
  std::FILE* File() { return mFile; }
  std::string Text() {
    std::fflush(mFile);
    return std::string(mBuffer, mSize);
  }

 private:
  char* mBuffer = nullptr;
  size_t mSize = 0;
  std::FILE* mFile;
};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t begin = 0;
  for (size_t end; (end = text.find('\n', begin)) != std::string::npos; begin = end + 1)
    lines.push_back(text.substr(begin, end - begin));
  return lines;
}

void Set(TermKar& display, const std::string& text) {
  display.SetText(text.data(), static_cast<int32_t>(text.size()));
}

const std::string kParagraph = "\r\nHello world\r\nNext line\r\n\r\n(Then this)";

}  // namespace

TEST(TermKarPlain, EachLinePrintedOnceWhenItsFirstSyllableIsSungWithItsTime) {
  Capture out;
  int64_t now = 0;
  TermKar display(out.File(), TermKar::Style::kPlain, [&] { return now; });
  Set(display, kParagraph);
  struct Call {
    int16_t start, end;
    int64_t us;
  };
  // Hello, world, then Next, line: two lines printed, at their first syllables.
  for (const Call& c : {Call{2, 7, 2'400'000}, Call{8, 13, 3'000'000}, Call{15, 19, 61'250'000},
                        Call{20, 24, 62'000'000}}) {
    now = c.us;
    display.HiliteText(c.start, c.end);
    display.ShowHilitedText();
  }
  EXPECT_EQ(out.Text(), "[0:02.40] Hello world\n[1:01.25] Next line\n");
}

TEST(TermKarPlain, CrossingOrEmptyRangesAndClearedTextsPrintNothing) {
  Capture out;
  TermKar display(out.File(), TermKar::Style::kPlain, [] { return int64_t{0}; });
  Set(display, kParagraph);
  display.HiliteText(7, 3);  // an all-blank syllable: positions cross
  display.ShowHilitedText();
  display.HiliteText(4, 4);
  display.ShowHilitedText();
  display.ClearText();
  display.HiliteText(2, 7);
  display.ShowHilitedText();
  EXPECT_EQ(out.Text(), "");
  // The text kept for the karaoke engine stays through ClearText.
  Handle kept = display.GetTextHandle();
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(*kept), GetHandleSize(kept)), kParagraph);
}

TEST(TermKarPlain, TitlesAndLyricsInWindows1252ComeOutAsUtf8) {
  Capture out;
  TermKar display(out.File(), TermKar::Style::kPlain, [] { return int64_t{0}; });
  display.ShowTitles({"Caf\xe9 \x93song\x94"});
  Set(display, "\r\nD\xe9j\xe0 vu");
  display.HiliteText(2, 5);
  display.ShowHilitedText();
  EXPECT_EQ(out.Text(), "Caf\u00e9 \u201csong\u201d\n[0:00.00] D\u00e9j\u00e0 vu\n");
}

TEST(TermKarAnsi, TheSungPartInColourTheNextLineBeneathAndTheBar) {
  Capture out;
  TermKar display(out.File(), TermKar::Style::kAnsi, [] { return int64_t{0}; });
  Set(display, kParagraph);
  display.HiliteText(2, 7);
  display.ShowHilitedText();
  display.ShowPosition(15'000'000, 60'000'000, true);
  const std::string text = out.Text();
  // The last drawing: the cursor back on the first of the three lines, each erased and drawn again.
  const size_t last = text.rfind("\033[2A");
  ASSERT_NE(last, std::string::npos);
  EXPECT_EQ(text.substr(last),
            "\033[2A\r\033[2K  \033[1;33mHello\033[32m world\033[0m\n"
            "\r\033[2K  \033[2mNext line\033[0m\n"
            "\r\033[2K  [#######-----------------------] 0:15 / 1:00  (paused)");
  // The next line after a paragraph's last one is the preview of the next paragraph.
  display.HiliteText(15, 19);
  display.ShowHilitedText();
  const std::string after = out.Text();
  EXPECT_NE(after.find("\033[1;33mNext\033[32m line\033[0m\n\r\033[2K  \033[2m(Then this)\033[0m",
                       text.size()),
            std::string::npos);
}

namespace {

struct TimedLine {
  int64_t us;
  std::string text;
};

// The lines of a karaoke song from its records alone: a line begins with each
// paragraph and at each record whose syllable opens with a line mark; its time
// is its first record's, through the tempo map.
std::vector<TimedLine> LinesFromRecords(const IndSong& song, const UHandle& lyrics) {
  const TempoMap map(song);
  const char* text = reinterpret_cast<const char*>(*lyrics.mMacH);
  std::vector<TimedLine> lines;
  const IndTrack* kar = song.mKarVirtualTrack;
  int16_t paragraph = -1;
  for (int32_t i = 0; i < kar->mNEvents; ++i) {
    const MEvent& e = *kar->GetEvent(i);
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

TEST(TermKarPlayback, TheDemoSongsLinesComeInOrderAtTheTimesOfTheirRecords) {
  SongLoadResult loaded = LoadSongFromFile(VYR_EXAMPLES_DIR "/demo.kar");
  ASSERT_EQ(loaded.readResult, 0);
  IndSong& song = *loaded.song;

  auto* clock = new VirtualClock;  // the engine owns it
  XClock* engineClock = clock;
  MIDIPlayer_Initialize(&engineClock);
  MIDIPlayer_SetDevice(new RecordingDevice);
  Capture out;
  int64_t playUs = 0;
  TermKar display(out.File(), TermKar::Style::kPlain, [&] { return clock->NowUs() - playUs; });
  std::vector<TimedLine> expected;
  {
    KarEngine kar;
    kar.SetDisplay(&display);
    KarTitles titles;
    ASSERT_TRUE(kar.Preload(&song, titles));
    expected = LinesFromRecords(song, kar.GetText());
    ASSERT_EQ(MIDIPlayer_SetSong(&song), 0);
    playUs = clock->NowUs();
    MIDIPlayer_StartPlay();
    // Each alarm plays its date; the background pass after it draws the lyrics.
    while (clock->FireNext()) MIDIPlayer_Task();
    MIDIPlayer_Task();
    EXPECT_FALSE(MIDIPlayer_Active());
  }
  MIDIPlayer_SetSong(nullptr);
  MIDIPlayer_CleanUp();

  ASSERT_EQ(expected.size(), 6u);  // two lines in each of three paragraphs
  EXPECT_EQ(expected[0].text, "Twinkle, twinkle, little star,");
  const std::vector<std::string> lines = Lines(out.Text());
  ASSERT_EQ(lines.size(), expected.size()) << out.Text();
  for (size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(lines[i]);
    EXPECT_EQ(lines[i].substr(lines[i].find("] ") + 2), expected[i].text);
    // Printed in hundredths, cut, not rounded.
    EXPECT_EQ(ParseTime(lines[i]), expected[i].us / 10000 * 10000);
  }
}
