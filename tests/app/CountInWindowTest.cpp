// The count-in read back from the real karaoke window offscreen: a '.kar' song
// whose first line is sung 4 s in at 120 bpm is counted in from 2.5 s, a dot
// a beat, the line's page on display from the first beat and the last dot
// gone on its first syllable; at 50 % tempo the same in the song's time.
// Its picture goes to the documentation (docs/count-in.png).
#include <QImage>
#include <QTextEdit>

#include "app/karaokewindow/CountInView.h"
#include "karaoke/CWinKar.h"
#include "tests/app/ShellFixture.h"

using namespace shelltest;

namespace {

constexpr uint32_t kQuarter = 480;  // 500 ms at 120 bpm
constexpr int64_t kMs = 1'000'000;
constexpr int64_t kFirstNs = 4000 * kMs;

smf::Bytes CountedSong() {
  smf::Track words;
  words.Text(0, 0x01, "@KMIDI KARAOKE FILE").Text(0, 0x01, "@TCounted in");
  words.Text(8 * kQuarter, 0x01, "\\Here ");
  for (const char* s : {"we ", "go ", "/sing ", "a ", "long"}) words.Text(kQuarter, 0x01, s);
  return smf::File(1, kQuarter)
      .Add(smf::Track().Tempo(0, 500000).TimeSig(0, 4, 2).End())
      .Add(smf::Track().Program(0, 0, 0).NoteOn(8 * kQuarter, 0, 60, 90).NoteOff(6 * kQuarter, 0, 60).End())
      .Add(words.End(kQuarter))
      .ToBytes();
}

/// The beats a singer should see at song time ns: three from 2.5 s, one less each half second.
int ExpectedBeats(int64_t ns) {
  if (ns < 2500 * kMs || ns >= kFirstNs) return 0;
  return 3 - static_cast<int>((ns - 2500 * kMs) / (500 * kMs));
}

int PixelsOf(const QImage& image, QColor colour) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) n += image.pixelColor(x, y) == colour;
  return n;
}

QString ShotDir() {
  const QByteArray dir = qgetenv("VYR_SCREENSHOT_DIR");
  return dir.isEmpty() ? QString(VYR_SCREENSHOT_DIR) : QString::fromLocal8Bit(dir);
}

struct Seen {
  int64_t ns;
  int beats;
  bool lineShown;  // the first line's words on display
};

}  // namespace

TEST_F(ShellTest, TheCountInShowsThreeBeatsBeforeTheFirstLineAndEndsOnItsFirstSyllable) {
  const std::string song = WriteFile("counted.kar", CountedSong());
  gKaraokeDialog->resize(640, 400);
  gKaraokeDialog->show();
  auto* view = gKaraokeDialog->findChild<CountInView*>(QStringLiteral("countIn"));
  ASSERT_TRUE(view);
  QTextEdit& lyrics = *gKaraokeDialog->LyricsControl();
  for (const int16_t percent : {int16_t{100}, int16_t{50}}) {
    SCOPED_TRACE(percent);
    OpenSong(song);
    gSession->SetTempoScale(percent);
    std::vector<Seen> seen;
    bool pictured = false;
    // What the view showed each time it looked, by its own timer, until the line is sung.
    ASSERT_TRUE(ServeUntil(
        [&] {
          if (seen.empty() || seen.back().ns != view->LookedAtNs()) {
            seen.push_back({view->LookedAtNs(), view->BeatsLeft(), lyrics.toPlainText().contains("Here we go")});
            if (view->BeatsLeft() == 2 && !pictured) {
              const QImage karaoke = gKaraokeDialog->grab().toImage();
              const QImage dots = karaoke.copy(view->geometry().translated(lyrics.viewport()->mapTo(gKaraokeDialog, QPoint())));
              EXPECT_GT(PixelsOf(dots, gKarDisplay->Colours().text), 0) << "the dots to come";
              EXPECT_EQ(PixelsOf(dots, gKarDisplay->Colours().hilite), 0) << "nothing in the sung colour";
              EXPECT_EQ(view->Beats(), 3);
              if (percent == 100) {
                EXPECT_TRUE(karaoke.save(ShotDir() + "/count-in.png"));
              }
              pictured = true;
            }
          }
          return view->LookedAtNs() > kFirstNs + 200 * kMs;
        },
        std::chrono::seconds(120)));
    int counted[4] = {};
    for (const Seen& s : seen) {
      SCOPED_TRACE(s.ns);
      EXPECT_EQ(s.beats, ExpectedBeats(s.ns));
      // The page turns on the background thread at the first beat, the view
      // on its own timer: by the second beat both have.
      if (s.beats > 0 && s.beats < 3) {
        EXPECT_TRUE(s.lineShown) << "the line to sing is on display during its count-in";
      }
      ++counted[s.beats];
    }
    // Woken on each beat: every one of the three was seen.
    EXPECT_GT(counted[3], 0);
    EXPECT_GT(counted[2], 0);
    EXPECT_GT(counted[1], 0);
    EXPECT_TRUE(pictured);
    EXPECT_FALSE(view->isVisible()) << "gone once the line is sung";
    MIDIPlayer_StopPlay();
  }
}
