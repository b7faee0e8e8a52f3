// The whole karaoke road as a user meets it: the engine on the real clock and
// timer thread, a background thread running the engine's passes, the karaoke
// engine and the Qt window, which receives the background thread's calls on
// its own thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>

#include "engine/CWinClock.h"
#include "engine/MIDIPlayerEngine.h"
#include "karaoke/CWinKar.h"
#include "karaoke/DisplayText.h"
#include "karaoke/KarEngine.h"
#include "karaoke/KarParagraph.h"
#include "lyrics/KarFallbackSource.h"
#include "lyrics/LyricsEncoding.h"
#include "tests/karaoke/HighlightMarks.h"
#include "tests/karaoke/KarTestSongs.h"
#include "tests/karaoke/QtTestApp.h"
#include "tests/support/QtServedThread.h"
#include "tests/support/RecordingDevice.h"

namespace {

// The program's background thread: engine passes until stopped.
class BackgroundThread {
 public:
  ~BackgroundThread() { Stop(); }
  /// Ends the thread, serving the window meanwhile as the main thread does:
  /// the thread may be waiting for a display call.
  void Stop() {
    mRunning = false;
    MIDIPlayer_WakeBackground();  // after the flag: it sleeps while nothing plays
    mThread.Join();
  }

 private:
  std::atomic<bool> mRunning{true};
  QtServedThread mThread{[this] {
    while (mRunning) {
      MIDIPlayer_Task();
      MIDIPlayer_WaitForWork(10);
    }
  }};
};

// Whether the yellow characters of the paragraph on display are its first
// visible characters: the syllables were highlighted in order, and nothing
// outside the paragraph (the preview of the next one) was.
bool SungInOrder(QTextEdit& edit) {
  bool unsungSeen = false;
  QTextDocument* doc = edit.document();
  for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
    if (b.text().startsWith('(')) break;  // the preview of the next paragraph
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const bool sung = it.fragment().charFormat().foreground().color() == CWinKar::kHiliteColor;
      for (const QChar c : it.fragment().text()) {
        if (c.isSpace()) continue;
        if (sung && unsungSeen) return false;
        unsungSeen |= !sung;
      }
    }
  }
  return true;
}

}  // namespace

// The window and its display, the engine on the real clock and the karaoke
// engine drawing on the window; the song is kept here so that it outlives its
// binding to the engine.
class KaraokeWindowPlayback : public ::testing::Test {
 protected:
  void SetUp() override {
    XClock* clock = new CWinClock;
    MIDIPlayer_Initialize(&clock);
    MIDIPlayer_SetDevice(new RecordingDevice);
    kar = std::make_unique<KarEngine>();
    kar->SetDisplay(&display);
  }
  void TearDown() override {
    MIDIPlayer_SetSong(nullptr);
    kar.reset();
    MIDIPlayer_CleanUp();
  }

  QApplication& app = QtTestApp();  // before any widget
  QTextEdit edit;
  CWinKar display{&edit};
  std::unique_ptr<KarEngine> kar;
  SongLoadResult loaded;
};

TEST_F(KaraokeWindowPlayback, SyllablesTurnYellowAsTheSongPlays) {
  // About a second of music: three syllables a quarter note apart at 120 bpm.
  loaded = smf::Load(kartest::Format0({"Hel", "lo ", "world"}));
  KarTitles titles;
  ASSERT_EQ(kar->Preload(loaded.song.get(), titles), 1);
  EXPECT_EQ(edit.toPlainText(), QString("\nHello world"));
  EXPECT_EQ(HighlightMarks(edit), "|ggggggggggg");
  ASSERT_EQ(MIDIPlayer_SetSong(loaded.song.get()), 0);

  BackgroundThread background;
  MIDIPlayer_StartPlay();
  // This thread serves the window, as the program's main thread does, until
  // the song has ended and the background thread has stopped.
  bool allSung = false;
  while (MIDIPlayer_Active()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Every syllable yellow at once, the blank never sung.
    allSung |= HighlightMarks(edit) == "|YYYYYgYYYYY";
  }
  background.Stop();

  EXPECT_TRUE(allSung);
  // The song's end returns to the start, nothing highlighted.
  EXPECT_EQ(HighlightMarks(edit), "|ggggggggggg");
}

// A real song whose words are Lyric events, one syllable each, a line feed
// before each line (a LilyPond hymn): the fallback finds them, and the window
// shows them a paragraph at a time, highlighted in order as the song plays.
TEST_F(KaraokeWindowPlayback, RealLyricEventSongIsSungParagraphByParagraph) {
  const std::filesystem::path file = std::filesystem::path(VYR_CORPUS_DIR) / "github-Rosuav-Hymns/Gracious.mid";
  ASSERT_TRUE(std::filesystem::exists(file)) << "corpus file not found (set VYR_CORPUS_DIR): " << file;
  loaded = LoadSongFromFile(file.c_str());
  ASSERT_EQ(LyricsOf(loaded.song.get()).source, KarSource::kLyricEvents);
  KarTitles titles;
  ASSERT_EQ(kar->Preload(loaded.song.get(), titles), 1);

  // Every screen the song may show: a paragraph after each paragraph mark.
  const UHandle& lyrics = kar->GetText();
  const auto* text = reinterpret_cast<const unsigned char*>(*lyrics.mMacH);
  std::vector<QString> screens;
  for (int32_t i = 0; i < lyrics.mLength; ++i) {
    if (text[i] != '\\') continue;
    UHandle screen;
    AppendParagraph1(text, lyrics.mLength, i + 1, &screen);
    screens.push_back(DecodeDisplayText(reinterpret_cast<const char*>(*screen.mMacH), screen.mLength,
                                        LyricsEncoding(lyrics, titles))
                          .text);
  }
  ASSERT_GE(screens.size(), 3u);
  // Play until the third paragraph has begun.
  const IndTrack* karTrack = loaded.song->mKarVirtualTrack;
  int32_t thirdStart = -1;
  for (int32_t i = 0, marks = 0; i < karTrack->mNEvents && thirdStart < 0; ++i)
    if (smf::EventData(karTrack->GetEvent(i))[10] == '\\' && ++marks == 3) thirdStart = karTrack->GetEvent(i).mDate;
  ASSERT_GT(thirdStart, 0);
  ASSERT_EQ(MIDIPlayer_SetSong(loaded.song.get()), 0);

  BackgroundThread background;
  MIDIPlayer_StartPlay();
  std::vector<int> shown;  // the screens seen, in order
  bool inOrder = true;
  bool sungOnEveryScreen = true;
  bool sungOnThisScreen = false;
  // The window may trail the engine on a loaded machine: the loop waits for
  // the third screen too (a hang guard bounds it, not a timing check).
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (MIDIPlayer_Active() && (MIDIPlayer_GetTime() < thirdStart + 96 || shown.size() < 3) &&
         std::chrono::steady_clock::now() < giveUp) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    const auto at = std::find(screens.begin(), screens.end(), edit.toPlainText());
    if (at == screens.end()) continue;  // the titles, before the first syllable
    const int screen = int(at - screens.begin());
    if (shown.empty() || shown.back() != screen) {
      if (!shown.empty()) sungOnEveryScreen &= sungOnThisScreen;
      shown.push_back(screen);
      sungOnThisScreen = false;
    }
    inOrder &= SungInOrder(edit);
    sungOnThisScreen |= HighlightMarks(edit).find('Y') != std::string::npos;
  }
  MIDIPlayer_StopPlay();
  background.Stop();

  EXPECT_EQ(shown, (std::vector<int>{0, 1, 2}));
  EXPECT_TRUE(inOrder);
  EXPECT_TRUE(sungOnEveryScreen);
}

// Seeks made while the song plays on the real clock reach the window from the
// background thread: forward past every syllable, everything is yellow; back
// into a long gap between two lines, exactly the first line is.
TEST_F(KaraokeWindowPlayback, ASeekWhilePlayingRedrawsWhatIsSungThere) {
  // "one two" then, 40 s later, "three four"; the song ends 20 s after that.
  smf::Track t;
  t.Tempo(0, 500000).NoteOn(0, 0, 60, 100).Lyric(96, "one ").Lyric(96, "two\n").Lyric(96 * 80, "three ");
  t.Lyric(96, "four").NoteOff(96 * 40, 0, 60).End();
  loaded = smf::Load(smf::File(0, 96).Add(t).ToBytes());
  KarTitles titles;
  ASSERT_EQ(kar->Preload(loaded.song.get(), titles), 1);
  ASSERT_EQ(MIDIPlayer_SetSong(loaded.song.get()), 0);

  BackgroundThread background;
  MIDIPlayer_StartPlay();
  // Serves the window until it shows marks (a hang guard, not a timing check).
  auto shows = [&](const std::string& marks) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (HighlightMarks(edit) != marks && std::chrono::steady_clock::now() < giveUp)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return HighlightMarks(edit) == marks;
  };
  EXPECT_TRUE(shows("|YYYgYYY|gggggggggg")) << "the first line sung as the song plays";
  MIDIPlayer_SetTime(96 * 90);
  EXPECT_TRUE(shows("|YYYgYYY|YYYYYgYYYY")) << "forward past the last syllable";
  MIDIPlayer_SetTime(96 * 40);
  EXPECT_TRUE(shows("|YYYgYYY|gggggggggg")) << "back between the lines";
  MIDIPlayer_StopPlay();
  EXPECT_EQ(HighlightMarks(edit), "|ggggggg|gggggggggg") << "the stop returns to the start";
  background.Stop();
}
