// A paused song moved by the user (Home, Left and Right in each window, a
// click on the slider) stays paused at its new place, the karaoke window
// highlighting exactly what is sung up to it and the main window showing its
// time, until Continue plays on from there.
#include <QLabel>
#include <QSlider>
#include <QTest>
#include <QTextEdit>

#include <algorithm>
#include <string>
#include <vector>

#include "app/ChannelsWindow.h"
#include "tests/app/KeyPress.h"
#include "tests/app/ShellFixture.h"
#include "tests/karaoke/HighlightMarks.h"
#include "tests/karaoke/KarTestSongs.h"

using namespace shelltest;

namespace {

// Forty syllables of two letters, one every 96 ticks (half a second) from
// tick 96; eight to a paragraph, the syllables of paragraph p ending in the
// digit p.
constexpr int kTicks = 96;
constexpr int kSyllables = 40;
constexpr int kPerParagraph = 8;
constexpr int kTicksPer5s = 960;

std::vector<std::string> Syllables() {
  std::vector<std::string> out;
  for (int i = 0; i < kSyllables; ++i) {
    const int j = i % kPerParagraph, p = i / kPerParagraph;
    std::string s = j == 0 && i > 0 ? "\\" : "";
    s += char('a' + j);
    s += char('0' + p);
    s += j == 3 ? "/" : " ";
    out.push_back(s);
  }
  return out;
}

int32_t Position() {
  int32_t pos = 0, len = 0;
  MIDIPlayer_GetPositionAndLength(&pos, &len);
  return pos;
}

// What the karaoke window should show at tick: the paragraph playing on from
// the start would show and how many letters of it are lit. The page turns
// half a gap (48 ticks) before a paragraph's first syllable here: the lead of
// a beat (96 ticks) never takes more than half the gap after the syllable sung
// before it.
struct Screen {
  int paragraph;  // -1: the titles
  long lit;
};
Screen Expected(int32_t tick) {
  const int sung = std::min(tick / kTicks, kSyllables);
  const int next = sung;  // index of the next syllable
  if (next < kSyllables && next % kPerParagraph == 0 && next > 0 && tick >= (next + 1) * kTicks - kTicks / 2)
    return {next / kPerParagraph, 0};
  if (sung == 0) return {-1, 0};
  const int paragraph = (sung - 1) / kPerParagraph;
  return {paragraph, 2L * (sung - paragraph * kPerParagraph)};
}

bool Shows(const Screen& s) {
  const QTextEdit* edit = gKaraokeDialog->LyricsControl();
  const std::string marks = HighlightMarks(*edit);
  const QString text = edit->toPlainText();
  const bool page = s.paragraph < 0 ? text.contains("Paused") && !text.contains("a1")
                                    : text.startsWith(QStringLiteral("\na%1").arg(s.paragraph));
  return page && std::count(marks.begin(), marks.end(), 'Y') == s.lit;
}

QString Elapsed() { return gMainDialog->findChild<QLabel*>("elapsed")->text(); }

}  // namespace

TEST_F(ShellTest, ASeekWhilePausedStaysPausedAtTheNewPlaceUntilContinue) {
  OpenSong(WriteFile("paused.kar", kartest::Format1({"@KMIDI KARAOKE FILE", "@TPaused"}, Syllables(), kTicks)));
  gKaraokeDialog->show();
  TheShell().channels->show();
  ASSERT_TRUE(ServeUntil([] { return Position() >= 3 * kTicks; }, std::chrono::seconds(60)));
  Press(gMainDialog, Qt::Key_Space);
  ASSERT_TRUE(MIDIPlayer_Paused());

  auto* slider = qobject_cast<QSlider*>(gMainDialog->Control(MainControl::kSlider));
  struct Step {
    const char* what;
    QWidget* window;
    Qt::Key key;  // none: a click on the slider three quarters along
    int32_t tick;  // where it leaves the song; -1: where the slider says
    const char* elapsed;
  };
  const Step steps[] = {
      {"Home in the main window", gMainDialog, Qt::Key_Home, 0, "0:00"},
      {"Right in the karaoke window", gKaraokeDialog, Qt::Key_Right, kTicksPer5s, "0:05"},
      {"Right in the Channels window", TheShell().channels, Qt::Key_Right, 2 * kTicksPer5s, "0:10"},
      {"Left in the main window", gMainDialog, Qt::Key_Left, kTicksPer5s, "0:05"},
      {"a click on the slider", nullptr, Qt::Key_unknown, -1, nullptr},
      {"Home in the karaoke window", gKaraokeDialog, Qt::Key_Home, 0, "0:00"},
      {"Right again", gMainDialog, Qt::Key_Right, kTicksPer5s, "0:05"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    if (s.window) {
      Press(s.window, s.key);
    } else {
      QTest::mouseClick(slider, Qt::LeftButton, Qt::NoModifier, QPoint(slider->width() * 3 / 4, slider->height() / 2));
    }
    const int32_t tick = s.tick >= 0 ? s.tick : slider->value();
    EXPECT_TRUE(MIDIPlayer_Paused()) << "the seek started the music";
    EXPECT_EQ(Position(), tick);
    const Screen screen = Expected(tick);
    EXPECT_TRUE(ServeUntil([&] { return Shows(screen) && slider->value() == tick; }))
        << "at tick " << tick << ": " << HighlightMarks(*gKaraokeDialog->LyricsControl()) << " slider "
        << slider->value();
    if (s.elapsed) {
      EXPECT_EQ(Elapsed().toStdString(), s.elapsed);
    }
    EXPECT_TRUE(MIDIPlayer_Paused());
    EXPECT_EQ(Position(), tick) << "the position moved while paused";
    EXPECT_EQ(Button(MainControl::kPause)->text().toStdString(), "Continue");
  }

  // Continue plays on from 5 s: the next syllables light on the same page.
  Press(gMainDialog, Qt::Key_Space);
  EXPECT_FALSE(MIDIPlayer_Paused());
  EXPECT_TRUE(ServeUntil([] { return Position() >= kTicksPer5s + 2 * kTicks && Shows(Expected(Position())); },
                         std::chrono::seconds(60)))
      << HighlightMarks(*gKaraokeDialog->LyricsControl());
  EXPECT_TRUE(ServeUntil([] { return Button(MainControl::kPause)->text() == "Pause"; }));
}
