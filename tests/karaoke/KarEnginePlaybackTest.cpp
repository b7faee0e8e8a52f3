// A real karaoke file played to its end through the engine: the paragraphs and
// highlights arrive in song order, one highlight per syllable, each inside the
// text on display and covering that syllable.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <utility>
#include <string>
#include <vector>

#include "songload/SongLoader.h"
#include "tests/karaoke/KarEngineFixture.h"

namespace {

class KarEnginePlayback : public KarEngineFixture {};

// What a syllable shows: no line marks or breaks, no blanks at either end.
std::string Visible(std::string s) {
  std::string out;
  for (char c : s)
    if (c != '\r' && c != '\n' && c != '/') out += c;
  const size_t first = out.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return out.substr(first, out.find_last_not_of(' ') - first + 1);
}

// What a recording display shows: the text last set and the ranges
// highlighted on it since (crossing ranges colour nothing).
struct Screen {
  std::string text;
  std::set<std::pair<int, int>> sung;
  void Apply(const std::vector<std::string>& calls) {
    for (const std::string& call : calls) {
      int start, end;
      if (call.rfind("set ", 0) == 0) {
        text = call.substr(4);
        sung.clear();
      } else if (call == "clear") {
        text.clear();
        sung.clear();
      } else if (std::sscanf(call.c_str(), "hilite %d %d", &start, &end) == 2 && start < end) {
        sung.insert({start, end});
      }
    }
  }
  bool operator==(const Screen&) const = default;
};

}  // namespace

TEST_F(KarEnginePlayback, CorpusSongPlaysItsLyricsInOrder) {
  const std::filesystem::path file = std::filesystem::path(VYR_CORPUS_DIR) /
                                     "github-asigalov61-Tegridy-MIDI-Dataset/tiny-karaoke-2020/always.mid";
  ASSERT_TRUE(std::filesystem::exists(file)) << "corpus file not found (set VYR_CORPUS_DIR): " << file;
  IndSong* song = Open(LoadSongFromFile(file.c_str()).song);
  ASSERT_EQ(song->GetFormat(), 1);
  const IndTrack* kar = song->mKarVirtualTrack;
  ASSERT_GT(kar->mNEvents, 100);
  const std::string titles = display.Text();
  EXPECT_EQ(titles, "\r\nALWAYS\r\nAtlantic Star\r\nMIDI sequence by Raphael Pungin\r\n");
  display.Take(true);

  MIDIPlayer_StartPlay();
  // Each alarm plays one date; the background pass after it drains the box.
  while (real->mLastTimer->Fire()) MIDIPlayer_Task();
  MIDIPlayer_Task();  // finds the song at its end and stops it
  EXPECT_FALSE(MIDIPlayer_Active());

  const std::vector<std::string> calls = display.Take();
  std::string shown = titles;
  int16_t paragraph = 0;
  int32_t syllable = 0;
  bool backToTitles = false;
  for (size_t c = 0; c < calls.size(); ++c) {
    const std::string& call = calls[c];
    if (call.rfind("set ", 0) == 0) {
      shown = call.substr(4);
      continue;
    }
    if (call == "clear") {
      // Only the stop at the end returns to the start: the titles again.
      EXPECT_EQ(syllable, kar->mNEvents);
      ASSERT_EQ(c + 2, calls.size());
      EXPECT_EQ(calls[c + 1], "set " + titles);
      backToTitles = true;
      break;
    }
    int start, end;
    ASSERT_EQ(std::sscanf(call.c_str(), "hilite %d %d", &start, &end), 2) << call;
    ASSERT_LT(syllable, kar->mNEvents);
    const MEvent& e = kar->GetEvent(syllable);
    const KaraokePrmRec rec = KaraokePrmRecFromBytes(e.DataPtr() + 2);
    if (rec.prgrNum != paragraph) {
      // The paragraph changed with this syllable: its screen came just before.
      ASSERT_GT(c, 0u);
      EXPECT_EQ(calls[c - 1].rfind("set ", 0), 0u) << "syllable " << syllable;
      paragraph = rec.prgrNum;
    }
    EXPECT_GE(start, 0);
    EXPECT_GE(end, 0);
    EXPECT_LE(start, int(shown.size()));
    EXPECT_LE(end, int(shown.size()));
    const std::string text(reinterpret_cast<const char*>(e.DataPtr()) + 10, size_t(rec.txtLen));
    const std::string want = Visible(text[0] == '\\' ? text.substr(1) : text);
    const std::string got = start < end ? Visible(shown.substr(size_t(start), size_t(end - start))) : "";
    EXPECT_EQ(got, want) << "syllable " << syllable << " '" << text << "'";
    ++syllable;
  }
  EXPECT_EQ(syllable, kar->mNEvents);
  EXPECT_TRUE(backToTitles);
}

// A jump to any date shows what playing from the start shows at that date:
// the same screen, the same syllables highlighted, over a whole real song.
TEST_F(KarEnginePlayback, AJumpShowsWhatPlayingFromTheStartShows) {
  const std::filesystem::path file = std::filesystem::path(VYR_CORPUS_DIR) /
                                     "github-asigalov61-Tegridy-MIDI-Dataset/tiny-karaoke-2020/always.mid";
  ASSERT_TRUE(std::filesystem::exists(file)) << "corpus file not found (set VYR_CORPUS_DIR): " << file;
  IndSong* song = Open(LoadSongFromFile(file.c_str()).song);
  const IndTrack* track = song->mKarVirtualTrack;
  ASSERT_GT(track->mNEvents, 100);
  Screen start;
  start.Apply(display.Take());

  // Played from the start: the screen once every syllable of a date is sung.
  std::vector<std::pair<int32_t, Screen>> played;
  Screen now = start;
  for (int32_t i = 0; i < track->mNEvents; ++i) {
    Queue(song, i);
    kar->Flush();
    now.Apply(display.Take());
    const int32_t date = track->GetEvent(i).mDate;
    if (i + 1 == track->mNEvents || track->GetEvent(i + 1).mDate != date) played.emplace_back(date, now);
  }
  // Jumps back and forth: to each date in turn, and before the first syllable.
  int screens = 0;
  for (const auto& [date, screen] : played) {
    QueueJump(date);
    kar->Flush();
    now.Apply(display.Take());
    EXPECT_EQ(now, screen) << "jump to " << date;
    screens += now.text != start.text;
    QueueJump(played.front().first - 1);
    kar->Flush();
    now.Apply(display.Take());
    EXPECT_EQ(now, start) << "back from " << date;
  }
  EXPECT_GT(screens, 10) << "the jumps went through the song's paragraphs";
}
