// The singer scored in the window player: "Score my singing" in the lyrics'
// menu opens the player's voice port on a private JACK dummy server, a sine
// of the test's own sings the song's melody into it, and the note bars draw
// the voice on the melody's pitch and the song's score at its end, which
// the up-next screen shows until the next song starts.
#include <jack/jack.h>

#include <QAction>
#include <QImage>
#include <QLabel>

#include "app/singing/MelodyGuide.h"
#include "app/karaokewindow/NoteBars.h"
#include "app/queue/QueuePlayer.h"
#include "app/singing/VoiceScoring.h"
#include "session/PlayerSession.h"
#include "tests/app/ShellFixture.h"
#include "tests/support/JackSineSinger.h"
#include "tests/support/JackServerTest.h"
#include "tests/support/SineVoice.h"

using namespace shelltest;

namespace {

constexpr uint32_t kBeat = 96;  // ticks; 500 ms at the default tempo
constexpr uint8_t kMelodyChannel = 2;
const uint8_t kTune[] = {64, 67, 69, 67, 64, 62, 60, 62};

// Two lines of four syllables, a syllable to each tune note of two beats.
smf::Bytes ScoredSong() {
  smf::Track words;
  smf::Track tune;
  tune.Program(0, kMelodyChannel, 73);
  for (size_t i = 0; i < std::size(kTune); ++i) {
    words.Lyric(i == 0 ? kBeat : 2 * kBeat, i % 4 == 3 ? "la\r" : "la ");
    tune.NoteOn(i == 0 ? kBeat : 0, kMelodyChannel, kTune[i], 90).NoteOff(2 * kBeat, kMelodyChannel, kTune[i]);
  }
  return smf::File(1, kBeat).Add(smf::Track().Tempo(0, 500000).End()).Add(words.End()).Add(tune.End()).ToBytes();
}

NoteBars* Bars() { return gKaraokeDialog->NoteBarsStrip(); }

QAction* ScoringEntry() {
  for (QAction* a : gKaraokeDialog->actions())
    if (a->text() == QStringLiteral("Score my singing")) return a;
  return nullptr;
}

class VoiceScoringTest : public ShellTest {
 protected:
  void SetUp() override {
    StartJackServerOrSkip(mServer);
    if (IsSkipped()) return;
    ShellTest::SetUp();
    mStarted = true;
    mSong = WriteFile("scored.mid", ScoredSong());
  }
  void TearDown() override {
    if (!mStarted) return;
    // The next test of this process starts with scoring off, as a first run does.
    if (gKaraokeDialog && ScoringEntry()) ScoringEntry()->setChecked(false);
    ShellTest::TearDown();
  }
  JackTestServer mServer;
  bool mStarted = false;
  std::string mSong;
};

}  // namespace

TEST_F(VoiceScoringTest, ASineSingingTheMelodyIsDrawnOnItsNotesAndScoresHigh) {
  gKaraokeDialog->ShowInFront();
  ASSERT_TRUE(ScoringEntry());
  EXPECT_FALSE(ScoringEntry()->isChecked()) << "off by default";
  ScoringEntry()->trigger();
  ASSERT_TRUE(ScoringEntry()->isChecked());
  EXPECT_TRUE(mMessages.empty());
  SineSinger singer;
  ASSERT_TRUE(singer.Ok()) << mServer.Log();
  ASSERT_EQ(jack_connect(singer.Client(), singer.PortName().c_str(), "vyrplayer:voice"), 0);

  OpenSong(mSong);
  ASSERT_TRUE(ServeUntil([] { return Bars()->isVisible(); }));
  // An octave below the tune: folded, the trace lies on the bars and the
  // notes count as sung.
  const std::function<double(int64_t)> pitchAt = FollowMelody(SongMelodyNotes(), -12);
  int heard = 0, onTheBar = 0;
  QImage shot;
  ASSERT_TRUE(ServeUntil(
      [&] {
        const double pitch = pitchAt(gSession->SongTimeNowUs() * 1000);
        if (pitch > 0)
          singer.Sing(pitch);
        else
          singer.Silence();
        Bars()->Tick();
        if (Bars()->KeyAtNow() >= 0 && Bars()->VoiceAtNow() > 0) {
          ++heard;
          if (std::fabs(Bars()->VoiceAtNow() - float(Bars()->KeyAtNow())) < 0.5f) ++onTheBar;
          // The picture for the README: the voice's trace over the bars, in the middle of a line.
          if (shot.isNull() && gSession->SongTimeNowUs() * 8 > gSession->SongLengthUs() * 7)
            shot = gKaraokeDialog->grab().toImage();
        }
        return Bars()->EndScore().has_value();
      },
      std::chrono::seconds(120)));
  EXPECT_GT(heard, 20);
  EXPECT_GE(onTheBar, heard * 9 / 10) << onTheBar << " of " << heard;
  EXPECT_GE(*Bars()->EndScore(), 90);
  EXPECT_TRUE(ScoringSong());
  ASSERT_FALSE(shot.isNull());
  const QByteArray dir = qgetenv("VYR_SCREENSHOT_DIR");
  EXPECT_TRUE(shot.save((dir.isEmpty() ? QString(VYR_SCREENSHOT_DIR) : QString::fromLocal8Bit(dir)) + "/note-bars-voice.png"));
}

TEST_F(VoiceScoringTest, TheUpNextScreenShowsTheScoreOfTheSongThatEnded) {
  gKaraokeDialog->ShowInFront();
  ScoringEntry()->trigger();
  ASSERT_TRUE(ScoringEntry()->isChecked());
  SineSinger singer;
  ASSERT_TRUE(singer.Ok()) << mServer.Log();
  ASSERT_EQ(jack_connect(singer.Client(), singer.PortName().c_str(), "vyrplayer:voice"), 0);

  TheShell().queue->SetPauseMs(QueuePlayer::kMaxPauseMs);  // outlasts the test
  TheShell().queue->Open({QString::fromStdString(mSong), QString::fromStdString(WriteFile("next.mid", LongSong(60)))});
  ASSERT_TRUE(ServeUntil([] { return ScoringSong(); }));
  const auto* upNext = gKaraokeDialog->findChild<QWidget*>("upNext");
  ASSERT_TRUE(upNext);
  const std::function<double(int64_t)> pitchAt = FollowMelody(SongMelodyNotes(), 0);
  ASSERT_TRUE(ServeUntil(
      [&] {
        const double pitch = pitchAt(gSession->SongTimeNowUs() * 1000);
        if (pitch > 0)
          singer.Sing(pitch);
        else
          singer.Silence();
        return upNext->isVisible();
      },
      std::chrono::seconds(120)));
  const QString shown = upNext->findChild<QLabel*>("upNextScore")->text();
  ASSERT_TRUE(shown.startsWith("Score ")) << shown.toStdString();
  EXPECT_GE(shown.mid(6).toInt(), 90) << shown.toStdString();
  // Not kept for the next test of this process.
  TheShell().queue->Clear();
}

TEST_F(VoiceScoringTest, TheEntryIsKeptAcrossARestart) {
  ScoringEntry()->trigger();
  ASSERT_TRUE(ScoringEntry()->isChecked());
  StopShell();
  StartShell();
  ASSERT_TRUE(ScoringEntry());
  EXPECT_TRUE(ScoringEntry()->isChecked());
  SineSinger singer;
  ASSERT_TRUE(singer.Ok()) << mServer.Log();
  EXPECT_TRUE(jack_port_by_name(singer.Client(), "vyrplayer:voice")) << "the voice opened at the start";
  EXPECT_TRUE(mMessages.empty());
}

TEST_F(ShellTest, WithoutAJackServerScoringUnticksAndSaysSo) {
  setenv("JACK_NO_START_SERVER", "1", 1);
  setenv("JACK_DEFAULT_SERVER", "vyrtest-no-such-server", 1);
  ASSERT_TRUE(ScoringEntry());
  ScoringEntry()->trigger();
  EXPECT_FALSE(ScoringEntry()->isChecked());
  ASSERT_EQ(mMessages.size(), 1u);
  EXPECT_EQ(mMessages[0].text.toStdString(), "Scoring your singing needs a JACK server running (no JACK server is running).");
  EXPECT_FALSE(ScoringSong());
  // Left off for the next start.
  StopShell();
  StartShell();
  EXPECT_FALSE(ScoringEntry()->isChecked());
  EXPECT_EQ(mMessages.size(), 1u);
}

// Timed by the song, not the clock: the singer pauses (singing out of tune
// while the song waits), skips a second ahead, then goes two seconds back and
// sings that part again; the trace and the score stay on the melody's notes.
TEST_F(VoiceScoringTest, APauseAndSeeksInTheMiddleLeaveTheVoiceOnItsNotes) {
  gKaraokeDialog->ShowInFront();
  ScoringEntry()->trigger();
  ASSERT_TRUE(ScoringEntry()->isChecked());
  SineSinger singer;
  ASSERT_TRUE(singer.Ok()) << mServer.Log();
  ASSERT_EQ(jack_connect(singer.Client(), singer.PortName().c_str(), "vyrplayer:voice"), 0);

  OpenSong(mSong);
  ASSERT_TRUE(ServeUntil([] { return Bars()->isVisible(); }));
  const std::function<double(int64_t)> pitchAt = FollowMelody(SongMelodyNotes(), 0);
  enum class Step { kPlay, kPaused, kSkipped, kBack, kDone };
  Step step = Step::kPlay;
  std::chrono::steady_clock::time_point pausedAt;
  int heard = 0, onTheBar = 0;
  ASSERT_TRUE(ServeUntil(
      [&] {
        const int64_t nowNs = gSession->SongTimeNowUs() * 1000;
        if (step == Step::kPlay && nowNs >= 2'200'000'000) {
          MIDIPlayer_PauseButton();
          pausedAt = std::chrono::steady_clock::now();
          step = Step::kPaused;
        } else if (step == Step::kPaused && std::chrono::steady_clock::now() - pausedAt >= std::chrono::milliseconds(1500)) {
          MIDIPlayer_PauseButton();
          step = Step::kSkipped;
        } else if (step == Step::kSkipped && nowNs >= 4'200'000'000) {
          gSession->SeekBy(1'000'000);
          step = Step::kBack;
        } else if (step == Step::kBack && nowNs >= 6'500'000'000) {
          gSession->SeekBy(-2'000'000);
          step = Step::kDone;  // plays on to the end
        }
        const double pitch = pitchAt(nowNs);
        if (MIDIPlayer_Paused())
          singer.Sing(pitch > 0 ? pitch + 6 : 66);  // a tritone off: no credit, were it counted
        else if (pitch > 0)
          singer.Sing(pitch);
        else
          singer.Silence();
        Bars()->Tick();
        if (!MIDIPlayer_Paused() && Bars()->KeyAtNow() >= 0 && Bars()->VoiceAtNow() > 0) {
          ++heard;
          if (std::fabs(Bars()->VoiceAtNow() - float(Bars()->KeyAtNow())) < 0.5f) ++onTheBar;
        }
        return Bars()->EndScore().has_value();
      },
      std::chrono::seconds(120)));
  EXPECT_EQ(step, Step::kDone) << "the pause and both seeks were made";
  EXPECT_GT(heard, 20);
  EXPECT_GE(onTheBar, heard * 9 / 10) << onTheBar << " of " << heard;
  EXPECT_GE(*Bars()->EndScore(), 90);
}
