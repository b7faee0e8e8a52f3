// The song's melody in the window player: the guide (G and the singer row's
// note button) mutes exactly the melody channel and is remembered per song;
// the note bars under the lyrics draw the note sounding at the instant, moved
// by the Key control, and hide from the lyrics' menu for good.
#include <QAction>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QTextEdit>
#include <QToolButton>

#include "app/ChannelsWindow.h"
#include "app/singing/MelodyGuide.h"
#include "app/karaokewindow/NoteBars.h"
#include "app/mainwindow/PlayerActions.h"
#include "app/library/SongLibrary.h"
#include "app/library/SongMemory.h"
#include "session/PlayerSession.h"
#include "tests/app/KeyPress.h"
#include "tests/app/ShellFixture.h"

using namespace shelltest;

namespace {

constexpr uint32_t kBeat = 96;             // ticks; 500 ms at the default tempo
constexpr int64_t kNoteUs = 1'000'000;     // each sung note lasts two beats
constexpr int64_t kFirstNoteUs = 500'000;  // after one beat
constexpr uint8_t kMelodyChannel = 3;
const uint8_t kTune[] = {60, 62, 64, 65, 67, 65, 64, 62, 60, 62, 64, 65, 67, 65, 64, 62};

// Words a syllable to each tune note, four to a line; the tune on channel 3;
// a bass on channel 0 striking between the syllables.
smf::Bytes SungSong() {
  smf::Track words;
  words.Text(0, 3, "Words");
  uint32_t delta = kBeat;
  for (size_t i = 0; i < std::size(kTune); ++i) {
    words.Lyric(delta, i % 4 == 3 ? "la\r" : "la ");
    delta = 2 * kBeat;
  }
  smf::Track tune;
  tune.Program(0, kMelodyChannel, 73);
  delta = kBeat;
  for (uint8_t key : kTune) {
    tune.NoteOn(delta, kMelodyChannel, key, 90).NoteOff(2 * kBeat, kMelodyChannel, key);
    delta = 0;
  }
  smf::Track bass;
  bass.Program(0, 0, 33);
  delta = kBeat + kBeat / 2;
  for (size_t i = 0; i < std::size(kTune); ++i) {
    bass.NoteOn(delta, 0, 36, 90).NoteOff(kBeat / 2, 0, 36);
    delta = 3 * kBeat / 2;
  }
  return smf::File(1, kBeat)
      .Add(smf::Track().Tempo(0, 500000).End())
      .Add(words.End())
      .Add(tune.End())
      .Add(bass.End())
      .ToBytes();
}

// The key of the tune note sounding at us, -1 between songs' notes.
int TuneKeyAt(int64_t us) {
  if (us < kFirstNoteUs) return -1;
  const size_t i = size_t((us - kFirstNoteUs) / kNoteUs);
  return i < std::size(kTune) ? kTune[i] : -1;
}

NoteBars* Bars() { return gKaraokeDialog->NoteBarsStrip(); }

QAction* NoteBarsEntry() {
  for (QAction* a : gKaraokeDialog->actions())
    if (a->text() == QStringLiteral("Note bars")) return a;
  return nullptr;
}

int64_t PositionUs() {
  int64_t pos = 0, length = 0;
  gSession->PositionUs(&pos, &length);
  return pos;
}

// Note-ons (velocity above 0) on channel among messages.
int NoteOnsOf(const std::vector<std::vector<uint8_t>>& messages, uint8_t channel) {
  int n = 0;
  for (const std::vector<uint8_t>& m : messages)
    if (m.size() == 3 && m[0] == 0x90 + channel && m[2] > 0) ++n;
  return n;
}

class MelodyGuideTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    mSong = WriteFile("sung.mid", SungSong());
    mPlain = WriteFile("plain.mid", LongSong(60));
  }
  void TearDown() override {
    // The next test of this process starts with the bars wanted, as a first run does.
    if (gKaraokeDialog && NoteBarsEntry()) NoteBarsEntry()->setChecked(true);
    ShellTest::TearDown();
  }
  QToolButton* GuideButton() { return gMainDialog->findChild<QToolButton*>(QStringLiteral("guide")); }
  std::string mSong, mPlain;
};

TEST_F(MelodyGuideTest, TheGuideMutesExactlyTheMelodyChannelAndIsRememberedPerSong) {
  OpenSong(mSong);
  ASSERT_TRUE(SongMelody());
  EXPECT_EQ(SongMelody()->channel, kMelodyChannel);
  ASSERT_TRUE(GuideButton());
  EXPECT_TRUE(ServeUntil([this] { return GuideButton()->isEnabled() && GuideButton()->isChecked(); }));
  EXPECT_TRUE(GuideOn());

  // The Channels window marks the melody.
  TheShell().channels->ShowInFront();
  auto* track = TheShell().channels->findChild<QLabel*>(QStringLiteral("track%1").arg(kMelodyChannel));
  ASSERT_TRUE(ServeUntil([&] {
    track = TheShell().channels->findChild<QLabel*>(QStringLiteral("track%1").arg(kMelodyChannel));
    return track != nullptr;
  }));
  EXPECT_TRUE(track->text().startsWith(QString::fromUtf8("\u266A melody"))) << track->text().toStdString();
  EXPECT_FALSE(
      TheShell().channels->findChild<QLabel*>(QStringLiteral("track0"))->text().contains(QStringLiteral("melody")));

  Press(gMainDialog, Qt::Key_G);
  EXPECT_EQ(MIDIPlayer_GetMutedChannels(), 1u << kMelodyChannel) << "the melody channel and no other";
  EXPECT_EQ(MIDIPlayer_GetSoloChannels(), 0u);
  EXPECT_FALSE(GuideOn());
  EXPECT_TRUE(ServeUntil([this] { return !GuideButton()->isChecked(); }));
  auto* mute = TheShell().channels->findChild<QCheckBox*>(QStringLiteral("mute%1").arg(kMelodyChannel));
  ASSERT_TRUE(mute);
  EXPECT_TRUE(ServeUntil([mute] { return mute->isChecked(); })) << "the Mute box and the guide are one switch";

  // From here on no note of the melody reaches the output; the bass plays on.
  mDevice->Clear();
  const int64_t from = PositionUs();
  ASSERT_TRUE(ServeUntil([from] { return PositionUs() > from + 3 * kNoteUs; }));
  const std::vector<std::vector<uint8_t>> heard = mDevice->Messages();
  EXPECT_EQ(NoteOnsOf(heard, kMelodyChannel), 0);
  EXPECT_GE(NoteOnsOf(heard, 0), 2);

  // Remembered for this song, not for another.
  EXPECT_EQ(TheShell().library->Db()->Memory(LibraryPathOf(QString::fromStdString(mSong))).guide, false);
  OpenSong(mPlain);
  EXPECT_EQ(MIDIPlayer_GetMutedChannels(), 0u);
  OpenSong(mSong);
  EXPECT_EQ(MIDIPlayer_GetMutedChannels(), 1u << kMelodyChannel) << "the guide stays off for this song";
  // The button left off and disabled by the song without a melody comes back for this one.
  EXPECT_TRUE(ServeUntil([this] { return GuideButton()->isEnabled() && !GuideButton()->isChecked(); }));

  GuideButton()->click();
  EXPECT_EQ(MIDIPlayer_GetMutedChannels(), 0u);
  EXPECT_TRUE(GuideOn());
  OpenSong(mSong);
  EXPECT_EQ(MIDIPlayer_GetMutedChannels(), 0u);
  EXPECT_EQ(TheShell().library->Db()->Memory(LibraryPathOf(QString::fromStdString(mSong))).guide, true);
}

TEST_F(MelodyGuideTest, ASongWithoutAMelodySaysSoAndShowsNoBars) {
  gKaraokeDialog->ShowInFront();
  OpenSong(mPlain);
  EXPECT_FALSE(SongMelody());
  Press(gMainDialog, Qt::Key_G);
  EXPECT_EQ(Line(), kNoMelodyLine);
  EXPECT_EQ(MIDIPlayer_GetMutedChannels(), 0u) << "nothing muted";
  EXPECT_FALSE(GuideButton()->isEnabled());
  EXPECT_FALSE(Bars()->Shows());
  EXPECT_FALSE(Bars()->isVisible());
  EXPECT_EQ(gKaraokeDialog->LyricsControl()->height(), gKaraokeDialog->height()) << "the lyrics fill the window";
  EXPECT_TRUE(ServeUntil([this] { return Line() == mPlain; })) << "said briefly, then the song's path again";
}

TEST_F(MelodyGuideTest, TheBarUnderTheInstantIsTheNoteSoundingMovedByTheKey) {
  gKaraokeDialog->ShowInFront();
  OpenSong(mSong);
  ASSERT_TRUE(ServeUntil([] { return Bars()->isVisible(); }));
  // A band of its own under the lyrics, the lower fifth.
  const QTextEdit* lyrics = gKaraokeDialog->LyricsControl();
  EXPECT_LE(lyrics->geometry().bottom(), Bars()->geometry().top());
  EXPECT_EQ(Bars()->geometry().bottom(), gKaraokeDialog->height() - 1);
  EXPECT_NEAR(Bars()->height(), gKaraokeDialog->height() / 5, 1);

  // Paused within the sixth note (the second line), half-way through it.
  ASSERT_TRUE(ServeUntil([] { return PositionUs() > kFirstNoteUs + 5 * kNoteUs + kNoteUs / 3; }));
  MIDIPlayer_PauseButton();
  ASSERT_TRUE(ServeUntil([] { return MIDIPlayer_Paused() != 0; }));
  Bars()->Tick();
  const int64_t now = PositionUs();
  const int sounding = TuneKeyAt(now);
  ASSERT_NE(sounding, -1) << now;
  EXPECT_EQ(Bars()->KeyAtNow(), sounding);
  const QRect bar = Bars()->BarAtNow();
  ASSERT_FALSE(bar.isEmpty());
  EXPECT_TRUE(bar.left() <= Bars()->NowX() && Bars()->NowX() <= bar.right() + 1);
  // Drawn where it says, lit.
  Bars()->repaint();
  const QImage before = Bars()->grab().toImage();
  EXPECT_EQ(before.pixelColor(bar.left() + 1, bar.center().y()), NoteBars::kSoundingBar);

  MIDIPlayer_SetKey(2);
  Bars()->Tick();
  EXPECT_EQ(Bars()->KeyAtNow(), sounding + 2);
  const QRect moved = Bars()->BarAtNow();
  EXPECT_EQ(moved.left(), bar.left()) << "the same note, at the same time";
  EXPECT_NEAR(bar.center().y() - moved.center().y(), 2 * bar.height(), 2) << "two semitones up";
  Bars()->repaint();
  const QImage after = Bars()->grab().toImage();
  EXPECT_EQ(after.pixelColor(moved.left() + 1, moved.center().y()), NoteBars::kSoundingBar);
  EXPECT_NE(after.pixelColor(bar.left() + 1, bar.center().y()), NoteBars::kSoundingBar) << "no bar left behind";

  // The music goes on: the line at the instant moves right.
  const int x = Bars()->NowX();
  MIDIPlayer_PauseButton();
  EXPECT_TRUE(ServeUntil([x] {
    Bars()->Tick();
    return Bars()->NowX() > x + 4;
  }));
}

TEST_F(MelodyGuideTest, BarsHiddenFromTheMenuStayHiddenAfterARestart) {
  gKaraokeDialog->ShowInFront();
  OpenSong(mSong);
  ASSERT_TRUE(ServeUntil([] { return Bars()->isVisible(); }));
  QAction* entry = NoteBarsEntry();
  ASSERT_TRUE(entry);
  EXPECT_TRUE(entry->isChecked());
  entry->trigger();
  EXPECT_FALSE(Bars()->isVisible());
  EXPECT_EQ(gKaraokeDialog->LyricsControl()->height(), gKaraokeDialog->height());

  StopShell();
  StartShell();
  gKaraokeDialog->ShowInFront();
  OpenSong(mSong);
  ASSERT_TRUE(SongMelody());
  ASSERT_TRUE(NoteBarsEntry());
  EXPECT_FALSE(NoteBarsEntry()->isChecked());
  EXPECT_FALSE(Bars()->Shows());
  EXPECT_FALSE(Bars()->isVisible());
  NoteBarsEntry()->trigger();
  EXPECT_TRUE(Bars()->isVisible()) << "and back from the menu";
}

}  // namespace
