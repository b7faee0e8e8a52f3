// The whole karaoke road as a user meets it: the engine on the real clock and
// timer thread, a background thread running the engine's passes, the karaoke
// engine and the Qt window, which receives the background thread's calls on
// its own thread.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>

#include "engine/CWinClock.h"
#include "engine/MIDIPlayerEngine.h"
#include "karaoke/CWinKar.h"
#include "karaoke/KarEngine.h"
#include "tests/karaoke/KarTestSongs.h"
#include "tests/karaoke/QtTestApp.h"
#include "tests/support/RecordingDevice.h"

namespace {

// 'Y' for a yellow character, 'g' for light green, '|' between lines.
std::string Marks(QTextEdit& edit) {
  std::string out;
  QTextDocument* doc = edit.document();
  for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
    if (b != doc->begin()) out += '|';
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QColor c = it.fragment().charFormat().foreground().color();
      out += std::string(size_t(it.fragment().length()), c == CWinKar::kHiliteColor ? 'Y' : 'g');
    }
  }
  return out;
}

}  // namespace

TEST(KaraokeWindowPlayback, SyllablesTurnYellowAsTheSongPlays) {
  QtTestApp();
  QTextEdit edit;
  CWinKar display(&edit);
  XClock* clock = new CWinClock;
  MIDIPlayer_Initialize(&clock);
  MIDIPlayer_SetDevice(new RecordingDevice);
  {
    KarEngine kar;
    kar.SetDisplay(&display);
    // About a second of music: three syllables a quarter note apart at 120 bpm.
    SongLoadResult loaded = smf::Load(kartest::Format0({"Hel", "lo ", "world"}));
    KarTitles titles;
    ASSERT_EQ(kar.Preload(loaded.song.get(), titles), 1);
    EXPECT_EQ(edit.toPlainText(), QString("\nHello world"));
    EXPECT_EQ(Marks(edit), "|ggggggggggg");
    ASSERT_EQ(MIDIPlayer_SetSong(loaded.song.get()), 0);

    std::atomic<bool> running{true}, ended{false};
    std::thread background([&] {
      while (running) {
        MIDIPlayer_Task();
        MIDIPlayer_WaitForWork(10);
      }
      ended = true;
    });
    MIDIPlayer_StartPlay();
    // This thread serves the window, as the program's main thread does, until
    // the song has ended and the background thread has stopped.
    while (MIDIPlayer_Active()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    running = false;
    MIDIPlayer_WakeBackground();  // it sleeps with nothing playing
    while (!ended) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    background.join();

    // A format-0 song keeps its highlight after the stop; the blank is never sung.
    EXPECT_EQ(Marks(edit), "|YYYYYgYYYYY");
    MIDIPlayer_SetSong(nullptr);
  }
  MIDIPlayer_CleanUp();
}
