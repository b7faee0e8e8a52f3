// After every move of the song (Home, Left, Right, the slider, Stop, Play
// again, the song's end) the karaoke displays show the place that holds the
// position with exactly the syllables dated at or before it highlighted, and
// playing on from there highlights as before. Read back from the Qt window and
// from the terminal display's output, for a format-0 and a format-1 song. The
// engine runs on a hand-driven clock, so that each position is exact.
#include <gtest/gtest.h>

#include <QTextEdit>

#include <memory>
#include <string>
#include <vector>

#include "engine/MIDIPlayerEngine.h"
#include "karaoke/CWinKar.h"
#include "karaoke/KarEngine.h"
#include "karaoke/TermKar.h"
#include "song/TempoMap.h"
#include "tests/engine/FakeClock.h"
#include "tests/karaoke/HighlightMarks.h"
#include "tests/karaoke/KarTestSongs.h"
#include "tests/karaoke/QtTestApp.h"
#include "tests/support/MemoryFile.h"
#include "tests/support/RecordingDevice.h"

namespace {

// Fourteen syllables on four lines, one every 96 ticks (half a second at
// 120 bpm) from tick 96; the format-1 song has two paragraphs of two lines.
constexpr int kTicks = 96;
const std::vector<std::string> kFormat1Syllables = {"\\Twin", "kle ", "twin", "kle/", "lit",  "tle ", "star",
                                                    "\\How ", "I ",   "won",  "der/", "what ", "you ", "are"};
const std::vector<std::string> kFormat0Syllables = {"Twin", "kle ", "twin", "kle\n", "lit",  "tle ", "star\n",
                                                    "How ", "I ",   "won",  "der\n", "what ", "you ", "are"};
// Each line's marks with k syllables sung: 'Y' sung, 'g' not, a blank never sung.
struct Step {
  int fromK;
  const char* marks;
};
const std::vector<std::vector<Step>> kLines = {
    {{0, "ggggggggggggggg"}, {1, "YYYYggggggggggg"}, {2, "YYYYYYYgggggggg"}, {3, "YYYYYYYgYYYYggg"},
     {4, "YYYYYYYgYYYYYYY"}},                                                          // Twinkle twinkle
    {{0, "ggggggggggg"}, {5, "YYYgggggggg"}, {6, "YYYYYYggggg"}, {7, "YYYYYYgYYYY"}},  // little star
    {{0, "gggggggggggg"}, {8, "YYYggggggggg"}, {9, "YYYgYggggggg"}, {10, "YYYgYgYYYggg"},
     {11, "YYYgYgYYYYYY"}},                                                             // How I wonder
    {{0, "gggggggggggg"}, {12, "YYYYgggggggg"}, {13, "YYYYgYYYgggg"}, {14, "YYYYgYYYgYYY"}},  // what you are
};
// The line of syllable k (from 1).
int LineOf(int k) { return k <= 4 ? 0 : k <= 7 ? 1 : k <= 11 ? 2 : 3; }

std::string Line(int line, int k) {
  std::string out;
  for (const Step& s : kLines[size_t(line)])
    if (k >= s.fromK) out = s.marks;
  return out;
}

// The window's marks (HighlightMarks) with k syllables sung.
std::string WindowMarks(int format, int k) {
  if (format == 0) return "|" + Line(0, k) + "|" + Line(1, k) + "|" + Line(2, k) + "|" + Line(3, k);
  if (k == 0) return "|ggggggg|";  // the titles
  if (k <= 7) return "|" + Line(0, k) + "|" + Line(1, k) + "||gggggggggggggg";  // and "(How I wonder)"
  return "|" + Line(2, k) + "|" + Line(3, k) + "|";
}

// The terminal's current line with k syllables sung: the line of the last
// syllable sung, none before the first.
std::string TerminalMarks(int k) { return k == 0 ? "" : Line(LineOf(k), k); }

// The marks of the current line in the terminal display's last drawing: the
// first of the three lines it draws in place, each after an erase.
std::string CurrentLineMarks(const std::string& out) {
  const std::string erase = "\r\033[2K";
  size_t at = std::string::npos;
  for (int i = 0; i < 3; ++i) {
    at = out.rfind(erase, at == std::string::npos ? at : at - 1);
    if (at == std::string::npos) return "";
  }
  const std::string line = out.substr(at + erase.size(), out.find('\n', at) - at - erase.size());
  std::string marks;
  char mark = '?';
  for (size_t i = line.rfind("  ", 0) == 0 ? 2 : 0; i < line.size(); ++i) {
    if (line[i] == '\033') {
      const size_t end = line.find('m', i);
      const std::string code = line.substr(i, end + 1 - i);
      mark = code == "\033[1;33m" ? 'Y' : code == "\033[32m" ? 'g' : '?';
      i = end;
    } else {
      marks += mark;
    }
  }
  return marks;
}

enum class Action { kNone, kHome, kLeft, kRight, kSlider, kStop, kStopThenPlay, kPlay };
constexpr int kToTheEnd = -1;

struct Case {
  const char* what;
  int playTo;   // tick reached before the action, or to the end of the song
  Action action;
  int sliderTick;
  int sungAfter;  // syllables dated at or before the position after the action
  int playOnTo;   // tick then reached playing on, or 0 for none
  int sungThen;
};

const Case kCases[] = {
    {"Home from the second paragraph", 960, Action::kHome, 0, 0, 192, 2},
    {"Left back into the first paragraph", 1248, Action::kLeft, 0, 3, 480, 5},
    {"Right into the second paragraph", 192, Action::kRight, 0, 12, 1248, 13},
    {"Slider from the start (the titles) into the second paragraph", 0, Action::kSlider, 1152, 12, 1248, 13},
    {"Slider between two syllables", 96, Action::kSlider, 700, 7, 768, 8},
    {"Slider back within a paragraph", 672, Action::kSlider, 300, 3, 384, 4},
    {"Slider onto a syllable's own date", 96, Action::kSlider, 864, 9, 960, 10},
    {"Stop", 1056, Action::kStop, 0, 0, 0, 0},
    {"Stop then Play", 1056, Action::kStopThenPlay, 0, 0, 96, 1},
    {"The song's end", kToTheEnd, Action::kNone, 0, 0, 0, 0},
    {"Play after the end", kToTheEnd, Action::kPlay, 0, 0, 288, 3},
};

enum class DisplayKind { kWindow, kTerminal };

struct Param {
  int format;
  DisplayKind display;
};

class KaraokeSeek : public ::testing::TestWithParam<Param> {
 protected:
  void SetUp() override {
    XClock* clock = real;
    MIDIPlayer_Initialize(&clock);
    MIDIPlayer_SetDevice(new RecordingDevice);
    kar = std::make_unique<KarEngine>();
    if (GetParam().display == DisplayKind::kWindow) {
      QtTestApp();
      edit = std::make_unique<QTextEdit>();
      window = std::make_unique<CWinKar>(edit.get());
      kar->SetDisplay(window.get());
    } else {
      terminal = std::make_unique<TermKar>(out.File(), TermKar::Style::kAnsi, [] { return int64_t{0}; });
      kar->SetDisplay(terminal.get());
    }
  }
  void TearDown() override {
    MIDIPlayer_SetSong(nullptr);
    kar.reset();
    MIDIPlayer_CleanUp();
  }

  void Open() {
    MIDIPlayer_SetSong(nullptr);  // before the song it plays is deleted
    const smf::Bytes file = GetParam().format == 0
                                ? kartest::Format0(kFormat0Syllables, kTicks)
                                : kartest::Format1({"@KMIDI KARAOKE FILE", "@TTwinkle"}, kFormat1Syllables, kTicks);
    loaded = smf::Load(file);
    KarTitles titles;
    ASSERT_EQ(kar->Preload(loaded.song.get(), titles), 1);
    ASSERT_EQ(MIDIPlayer_SetSong(loaded.song.get()), 0);
  }

  // Plays, alarm by alarm, each followed by a background pass, until the
  // position reaches tick (an event's date here) or the song has ended.
  void PlayTo(int tick) {
    while (MIDIPlayer_Active() && (tick == kToTheEnd || MIDIPlayer_GetTime() < tick)) {
      if (!real->mLastTimer->Fire()) break;
      MIDIPlayer_Task();
    }
    MIDIPlayer_Task();  // stops the song when it was read to its end
  }

  // Left and Right as the player does them: five seconds of the song's time.
  void SeekBySeconds(int seconds) {
    const TempoMap map(*loaded.song);
    int32_t position = 0, length = 0;
    MIDIPlayer_GetPositionAndLength(&position, &length);
    const int64_t target = std::max<int64_t>(0, map.NsAt(position) + seconds * int64_t{1'000'000'000});
    MIDIPlayer_SetTime(std::min(map.TickAt(target), length));
  }

  void Do(const Case& c) {
    switch (c.action) {
      case Action::kNone: break;
      case Action::kHome: MIDIPlayer_SetTime(0); break;
      case Action::kLeft: SeekBySeconds(-5); break;
      case Action::kRight: SeekBySeconds(5); break;
      case Action::kSlider: MIDIPlayer_SetTime(c.sliderTick); break;
      case Action::kStop: MIDIPlayer_StopPlay(); break;
      case Action::kStopThenPlay:
        MIDIPlayer_StopPlay();
        MIDIPlayer_StartPlay();
        break;
      case Action::kPlay: MIDIPlayer_StartPlay(); break;
    }
    MIDIPlayer_Task();  // the background pass that takes the move to the karaoke engine
  }

  // What the display shows, and what it should with k syllables sung.
  std::string Shown() { return edit ? HighlightMarks(*edit) : CurrentLineMarks(out.Text()); }
  std::string Expected(int k) {
    return edit ? WindowMarks(GetParam().format, k) : TerminalMarks(k);
  }

  FakeClock* real = new FakeClock;  // owned by the engine once initialised
  MemoryFile out;
  std::unique_ptr<QTextEdit> edit;
  std::unique_ptr<CWinKar> window;
  std::unique_ptr<TermKar> terminal;
  std::unique_ptr<KarEngine> kar;
  SongLoadResult loaded;
};

}  // namespace

TEST_P(KaraokeSeek, TheHighlightIsExactlyWhatIsSungUpToThePosition) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Open();
    MIDIPlayer_StartPlay();
    PlayTo(c.playTo);
    Do(c);
    EXPECT_EQ(Shown(), Expected(c.sungAfter));
    if (c.playOnTo > 0) {
      PlayTo(c.playOnTo);
      EXPECT_EQ(MIDIPlayer_GetTime(), c.playOnTo);
      EXPECT_EQ(Shown(), Expected(c.sungThen)) << "playing on";
    }
    MIDIPlayer_StopPlay();
  }
}

INSTANTIATE_TEST_SUITE_P(EachFormatOnEachDisplay, KaraokeSeek,
                         ::testing::Values(Param{0, DisplayKind::kWindow}, Param{1, DisplayKind::kWindow},
                                           Param{0, DisplayKind::kTerminal}, Param{1, DisplayKind::kTerminal}),
                         [](const ::testing::TestParamInfo<Param>& info) {
                           return std::string(info.param.display == DisplayKind::kWindow ? "Window" : "Terminal") +
                                  "Format" + std::to_string(info.param.format);
                         });
