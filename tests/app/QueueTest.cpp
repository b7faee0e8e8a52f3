// The song queue in the shell, offscreen with a recording device: songs given
// at once, a song that cannot be played, the pause between songs, next and
// previous at the queue's ends, the Queue window, playlists, the queue
// kept across a restart, and how the queue hears the player's stops.
#include <unistd.h>

#include <thread>

#include <QAbstractItemModel>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QProgressDialog>
#include <QTreeView>

#include "app/BusyIndicator.h"
#include "app/ChannelsWindow.h"
#include "app/mainwindow/PlayerActions.h"
#include "app/queue/QueuePlayer.h"
#include "app/queue/QueueSession.h"
#include "app/queue/QueueWindow.h"
#include "app/library/SongLibrary.h"
#include "app/library/SongMemory.h"
#include "tests/app/KeyPress.h"
#include "tests/app/ShellFixture.h"

using namespace shelltest;

namespace {

/// A format-0 song of one note on key, a quarter of a second long.
smf::Bytes ShortSong(uint8_t key) {
  return smf::File(0, 96)
      .Add(smf::Track().Tempo(0, 500000).Program(0, 0, 0).NoteOn(0, 0, key, 100).NoteOff(48, 0, key).End())
      .ToBytes();
}

bool Struck(const RecordingDevice& device, uint8_t key) {
  for (const auto& m : device.Messages())
    if (m.size() == 3 && (m[0] & 0xF0) == 0x90 && m[1] == key && m[2] != 0) return true;
  return false;
}

std::vector<std::string> QueuePaths() {
  std::vector<std::string> paths;
  for (size_t i = 0; i < TheShell().queue->Queue().Size(); ++i) paths.push_back(TheShell().queue->Queue().At(i).path);
  return paths;
}

class QueueTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    // Other tests of this process may have left a queue in the settings.
    TheShell().queue->Clear();
    TheShell().queue->Save();
    Watch();
  }
  void TearDown() override {
    if (TheShell().queue) TheShell().queue->Clear();
    ShellTest::TearDown();
  }

  /// Records what the queue does, in order: "installed N", "started N", notes.
  void Watch() {
    TheShell().queue->AddWatcher({{},
                              [this](const QStringList& notes) {
                                for (const QString& text : notes) mEvents.push_back("note: " + text.toStdString());
                              },
                              [this](size_t index) {
                                mEvents.push_back("installed " + std::to_string(index));
                                // What the karaoke window shows during the pause.
                                mTitlesInPause.push_back(gKaraokeDialog->windowTitle().toStdString());
                                mPlayingInPause.push_back(MIDIPlayer_Playing());
                              },
                              [this](size_t index) { mEvents.push_back("started " + std::to_string(index)); },
                              {}});
  }

  bool Has(const std::string& event) const {
    return std::find(mEvents.begin(), mEvents.end(), event) != mEvents.end();
  }

  std::vector<std::string> mEvents;
  std::vector<std::string> mTitlesInPause;
  std::vector<bool> mPlayingInPause;
};

// The queue's stop listener: the stops made during a call of the windows'
// thread are heard at once (the queue tells its own song change apart while
// it makes it), the background thread's are posted to the queue's thread, and
// a song's end is heard apart from every stop.
TEST(QueueStopHook, TheCallsStopsAreHeardAtOnceTheBackgroundsOnTheQueuesThread) {
  QtTestApp();
  QObject queue;
  std::vector<std::string> heard;
  const auto hook = queuesession::StopHook(
      &queue, [&] { heard.push_back("end"); },
      [&](StopReason reason) {
        heard.push_back(reason == StopReason::kUserStop     ? "user stop"
                        : reason == StopReason::kNewSong    ? "new song"
                        : reason == StopReason::kOutputLost ? "output lost"
                                                            : "an end as a stop");
      });
  const struct {
    StopReason reason;
    bool background;
    const char* heard;
  } cases[] = {
      {StopReason::kUserStop, false, "user stop"},
      {StopReason::kNewSong, false, "new song"},
      {StopReason::kOutputLost, true, "output lost"},
      {StopReason::kSongEnd, true, "end"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.heard);
    heard.clear();
    if (!c.background) {
      hook(c.reason);
      EXPECT_EQ(heard, std::vector<std::string>{c.heard}) << "not heard during the call";
      continue;
    }
    std::thread background([&] { hook(c.reason); });
    background.join();
    EXPECT_TRUE(heard.empty()) << "run on the background thread";
    EXPECT_TRUE(ServeUntil([&] { return !heard.empty(); }));
    EXPECT_EQ(heard, std::vector<std::string>{c.heard});
  }
}

TEST_F(QueueTest, SongsGivenAtOnceFollowEachOtherAndABadOneIsSkipped) {
  const std::string first = WriteFile("first.mid", ShortSong(60));
  const std::string bad = WriteFile("bad.mid", smf::Bytes{'h', 'e', 'l', 'l', 'o', '\n'});
  const std::string third = WriteFile("third.mid", ShortSong(64));
  TheShell().queue->SetPauseMs(300);
  OpenStartupSongs({first, bad, third});  // as the command line gives them
  EXPECT_EQ(QueuePaths(), (std::vector<std::string>{first, bad, third}));
  ASSERT_TRUE(ServeUntil([&] { return Has("started 2"); })) << ::testing::PrintToString(mEvents);

  const std::vector<std::string> expected = {
      "installed 0", "started 0", "note: Skipped: \"" + bad + "\" is not a MIDI file.", "installed 2", "started 2"};
  EXPECT_EQ(mEvents, expected);
  // During the pause the next song is in, not yet playing, its name in the karaoke window.
  ASSERT_EQ(mTitlesInPause.size(), 2u);
  EXPECT_EQ(mTitlesInPause[1], "third \u2014 VYR Karaoke");
  EXPECT_FALSE(mPlayingInPause[1]);
  EXPECT_TRUE(Struck(*mDevice, 60));
  EXPECT_TRUE(ServeUntil([&] { return Struck(*mDevice, 64); }));
  EXPECT_EQ(Line(), third);
  EXPECT_TRUE(mMessages.empty()) << "no box waits for a click";
  // The skipped song is marked in the queue with the reason.
  EXPECT_EQ(TheShell().queue->Problem(bad).toStdString(), "\"" + bad + "\" is not a MIDI file.");
  // The last song's end is the evening's end: nothing more starts.
  EXPECT_TRUE(ServeUntil([] { return !MIDIPlayer_Active(); }));
  EXPECT_FALSE(TheShell().queue->Loading());
}

TEST_F(QueueTest, NextAndPreviousStopAtTheEndsUnlessTheQueueRepeats) {
  const std::vector<std::string> songs = {WriteFile("a.mid", LongSong(60)), WriteFile("b.mid", LongSong(62)),
                                          WriteFile("c.mid", LongSong(64))};
  TheShell().queue->Open({QString::fromStdString(songs[0]), QString::fromStdString(songs[1]),
                      QString::fromStdString(songs[2])});
  ASSERT_TRUE(ServeUntil([&] { return Line() == songs[0] && MIDIPlayer_Playing(); })) << Line();

  auto settled = [] { return ServeUntil([] { return !TheShell().queue->Loading(); }); };
  Press(gMainDialog, Qt::Key_PageUp);  // at the start: nothing before it
  ASSERT_TRUE(settled());
  EXPECT_EQ(TheShell().queue->Queue().Current(), 0u);
  EXPECT_EQ(Line(), songs[0]);
  EXPECT_TRUE(MIDIPlayer_Playing());
  for (size_t i = 1; i < 3; ++i) {
    Press(gMainDialog, Qt::Key_PageDown);
    EXPECT_TRUE(ServeUntil([&] { return Line() == songs[i] && MIDIPlayer_Playing(); })) << Line();
  }
  Press(gKaraokeDialog, Qt::Key_PageDown);  // at the end: nothing after it
  ASSERT_TRUE(settled());
  EXPECT_EQ(TheShell().queue->Queue().Current(), 2u);
  EXPECT_EQ(Line(), songs[2]);
  Press(gKaraokeDialog, Qt::Key_PageUp);
  EXPECT_TRUE(ServeUntil([&] { return Line() == songs[1]; })) << Line();

  TheShell().queue->SetRepeat(playlist::Repeat::Queue);
  TheShell().queue->PlayAt(0);
  ASSERT_TRUE(ServeUntil([&] { return Line() == songs[0]; }));
  Press(gMainDialog, Qt::Key_PageUp);  // the whole queue repeats: the last song comes before the first
  EXPECT_TRUE(ServeUntil([&] { return Line() == songs[2] && MIDIPlayer_Playing(); })) << Line();
  Press(gMainDialog, Qt::Key_PageDown);
  EXPECT_TRUE(ServeUntil([&] { return Line() == songs[0] && MIDIPlayer_Playing(); })) << Line();
  EXPECT_TRUE(mMessages.empty());
}

TEST_F(QueueTest, OneSongOpenedPlaysNowAndTheQueueStays) {
  const std::string a = WriteFile("a.mid", LongSong(60));
  const std::string b = WriteFile("b.mid", LongSong(62));
  const std::string one = WriteFile("one.mid", LongSong(64));
  TheShell().queue->Open({QString::fromStdString(a), QString::fromStdString(b)});
  ASSERT_TRUE(ServeUntil([&] { return Line() == a; }));
  TheShell().queue->Open({QString::fromStdString(one)});
  EXPECT_TRUE(ServeUntil([&] { return Line() == one && MIDIPlayer_Playing(); })) << Line();
  EXPECT_EQ(QueuePaths(), (std::vector<std::string>{a, one, b}));
  EXPECT_EQ(TheShell().queue->Queue().Current(), 1u);

  // A song queued already plays where it stands, no copy added.
  TheShell().queue->Open({QString::fromStdString(a)});
  EXPECT_TRUE(ServeUntil([&] { return Line() == a && MIDIPlayer_Playing(); })) << Line();
  EXPECT_EQ(QueuePaths(), (std::vector<std::string>{a, one, b}));
  EXPECT_EQ(TheShell().queue->Queue().Current(), 0u);
  TheShell().queue->Open({QString::fromStdString(one)});
  EXPECT_TRUE(ServeUntil([&] { return Line() == one && MIDIPlayer_Playing(); })) << Line();
  EXPECT_EQ(QueuePaths(), (std::vector<std::string>{a, one, b}));

  // One file that cannot be played is told as before, and leaves the queue and the song as they were.
  const std::string missing = FileDir() + "/missing.mid";
  TheShell().queue->Open({QString::fromStdString(missing)});
  ASSERT_TRUE(ServeUntil([&] { return !mMessages.empty(); }));
  EXPECT_NE(mMessages[0].text.toStdString().find("cannot be opened: No such file or directory"), std::string::npos);
  EXPECT_EQ(QueuePaths(), (std::vector<std::string>{a, one, b}));
  EXPECT_EQ(Line(), one);
  EXPECT_TRUE(MIDIPlayer_Playing());
}

TEST_F(QueueTest, TheQueueWindowListsPlaysReordersAndRemoves) {
  const std::vector<std::string> songs = {WriteFile("a.mid", LongSong(60)), WriteFile("b.mid", ShortSong(62)),
                                          WriteFile("c.mid", LongSong(64))};
  TheShell().queue->Open({QString::fromStdString(songs[0]), QString::fromStdString(songs[1]),
                      QString::fromStdString(songs[2])});
  ASSERT_TRUE(ServeUntil([&] { return Line() == songs[0]; }));
  TheShell().queueWindow->ShowInFront();
  QTreeView* list = TheShell().queueWindow->List();
  QAbstractItemModel* model = list->model();
  auto cell = [&](int row, int column) { return model->index(row, column).data().toString().toStdString(); };
  // Titles (the file's name for a song without one) and lengths, read in the background.
  ASSERT_TRUE(ServeUntil([&] { return cell(2, 2) == "0:20"; })) << cell(2, 2);
  EXPECT_EQ(cell(0, 1), "a");
  EXPECT_EQ(cell(1, 2), "0:01");
  EXPECT_EQ(cell(0, 0), "\u25B6");
  EXPECT_EQ(cell(1, 0), "");

  // A double-click plays a song, and the mark follows it.
  ASSERT_TRUE(ServeUntil([&] { return list->isVisible() && !list->visualRect(model->index(2, 1)).isEmpty(); }));
  const QRect row2 = list->visualRect(model->index(2, 1));
  // The view takes a double-click on the row its first press chose.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, row2.center());
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, row2.center());
  EXPECT_TRUE(ServeUntil([&] { return Line() == songs[2]; })) << Line();
  EXPECT_EQ(cell(2, 0), "\u25B6");

  // A drag of the last song to the top.
  std::unique_ptr<QMimeData> dragged(model->mimeData({model->index(2, 1)}));
  ASSERT_TRUE(dragged);
  model->dropMimeData(dragged.get(), Qt::MoveAction, 0, 0, {});
  EXPECT_EQ(QueuePaths(), (std::vector<std::string>{songs[2], songs[0], songs[1]}));
  EXPECT_EQ(cell(0, 0), "\u25B6");

  // Delete removes the selected songs; the one playing plays on.
  list->setCurrentIndex(model->index(0, 1));
  list->selectionModel()->select(model->index(1, 1), QItemSelectionModel::Select | QItemSelectionModel::Rows);
  list->setFocus();  // Delete belongs to the list, as a click on it gives it the focus
  Press(TheShell().queueWindow, Qt::Key_Delete);
  EXPECT_EQ(QueuePaths(), (std::vector<std::string>{songs[1]}));
  EXPECT_TRUE(MIDIPlayer_Playing());
  EXPECT_EQ(Line(), songs[2]);
  EXPECT_NE(TheShell().queueWindow->findChild<QWidget*>("next")->toolTip().indexOf("Page Down"), -1);
  EXPECT_NE(TheShell().queueWindow->findChild<QWidget*>("previous")->toolTip().indexOf("Page Up"), -1);
}

// A song written in Windows-1251: its title "Детские песни" and its melody
// track "Мелодия", then Cyrillic words.
smf::Bytes CyrillicSong() {
  smf::Track words;
  words.Text(0, 0x01, "@KMIDI KARAOKE FILE")
      .Text(0, 0x01, "@T\xc4\xe5\xf2\xf1\xea\xe8\xe5 \xef\xe5\xf1\xed\xe8")
      .Text(0, 0x01, "@T\xca\xf0\xfb\xeb\xe0\xf2\xfb\xe5 \xea\xe0\xf7\xe5\xeb\xe8");
  for (const char* s : {"\\\xc2 \xfd\xf2\xee\xec ", "\xec\xe8\xf0\xe5 ", "\xef\xee\xea\xe0 ", "\xec\xfb ",
                        "\xe6\xe8\xe2\xb8\xec/", "\xcf\xf0\xee\xf1\xf2\xee ", "\xf2\xe0\xea ", "\xef\xee\xb8\xec"})
    words.Text(48, 0x01, s);
  return smf::File(1, 96)
      .Add(smf::Track().Tempo(0, 500000).End())
      .Add(smf::Track()
               .Text(0, 0x03, "\xcc\xe5\xeb\xee\xe4\xe8\xff")
               .Program(0, 0, 0)
               .NoteOn(0, 0, 60, 100)
               .NoteOff(96 * 40, 0, 60)
               .End())
      .Add(words.End())
      .ToBytes();
}

// Every text of a song read back from the windows that show it, in the song's
// one encoding: the detected one, then the user's choice remembered for a file.
TEST_F(QueueTest, ASongsTitlesAndTrackNamesAreDecodedInItsOneEncoding) {
  struct Case {
    const char* file;
    const char* chosen;  // the encoding remembered for the file; nullptr: none
    std::string title;
    std::string track;
  };
  const Case cases[] = {
      {"detected.kar", nullptr, "\u0414\u0435\u0442\u0441\u043a\u0438\u0435 \u043f\u0435\u0441\u043d\u0438",
       "\u041c\u0435\u043b\u043e\u0434\u0438\u044f"},
      {"chosen.kar", "WINDOWS-1252", "\u00c4\u00e5\u00f2\u00f1\u00ea\u00e8\u00e5 \u00ef\u00e5\u00f1\u00ed\u00e8",
       "\u00cc\u00e5\u00eb\u00ee\u00e4\u00e8\u00ff"},
  };
  TheShell().queueWindow->ShowInFront();
  TheShell().channels->ShowInFront();
  QAbstractItemModel* model = TheShell().queueWindow->List()->model();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = WriteFile(c.file, CyrillicSong());
    if (c.chosen) {
      ASSERT_TRUE(TheShell().library->Db());
      TheShell().library->Db()->RememberEncoding(LibraryPathOf(QString::fromStdString(path)), c.chosen);
    }
    TheShell().queue->Clear();
    TheShell().queue->Open({QString::fromStdString(path)});
    ASSERT_TRUE(ServeUntil([&] { return Line() == path; }));
    const QString title = QString::fromStdString(c.title);
    EXPECT_EQ(gKaraokeDialog->windowTitle(), title + QString::fromUtf8(" \u2014 VYR Karaoke"));
    EXPECT_TRUE(gMainDialog->windowTitle().startsWith(title + QString::fromUtf8(" \u2014 ")))
        << gMainDialog->windowTitle().toStdString();
    // The queue reads its titles in the background.
    EXPECT_TRUE(ServeUntil([&] { return model->index(0, 1).data().toString() == title; }))
        << model->index(0, 1).data().toString().toStdString();
    TheShell().channels->Refresh();
    const QLabel* track = TheShell().channels->findChild<QLabel*>(QStringLiteral("track0"));
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->text().toStdString(), c.track);
  }

  // The user's choice from the lyrics' menu, while the song plays: its titles
  // and track name follow at once.
  TheShell().queue->Open({QString::fromStdString(WriteFile("detected.kar", CyrillicSong()))});
  const QString cyrillic = QString::fromStdString(cases[0].title);
  ASSERT_TRUE(ServeUntil([&] { return gKaraokeDialog->windowTitle().startsWith(cyrillic); }));
  QWidget* lyrics = gKaraokeDialog->findChild<QWidget*>(QStringLiteral("ctl104"));
  ASSERT_NE(lyrics, nullptr);
  emit lyrics->customContextMenuRequested(QPoint(5, 5));
  // The menu opens without blocking.
  QMenu* menu = nullptr;
  ASSERT_TRUE(ServeUntil([&] {
    menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    return menu != nullptr;
  }));
  bool chosen = false;
  for (QAction* a : menu->findChildren<QAction*>())
    if (!chosen && a->text() == QStringLiteral("Western (Windows-1252)")) a->trigger(), chosen = true;
  menu->close();
  ASSERT_TRUE(chosen);
  const QString western = QString::fromStdString(cases[1].title);
  EXPECT_EQ(gKaraokeDialog->windowTitle(), western + QString::fromUtf8(" \u2014 VYR Karaoke"));
  EXPECT_TRUE(gMainDialog->windowTitle().startsWith(western)) << gMainDialog->windowTitle().toStdString();
  EXPECT_EQ(TheShell().channels->findChild<QLabel*>(QStringLiteral("track0"))->text().toStdString(), cases[1].track);
}

TEST_F(QueueTest, APlaylistGivenFillsTheQueueAndWhatItCannotPlayIsNoted) {
  const std::string a = WriteFile("a.mid", LongSong(60));
  const std::string b = WriteFile("b.mid", LongSong(62));
  const std::string old = WriteFile("old.mid", LongSong(64));
  TheShell().queue->Open({QString::fromStdString(old), QString::fromStdString(a)});
  ASSERT_TRUE(ServeUntil([&] { return Line() == old; }));
  const std::string list = FileDir() + "/evening.m3u8";
  std::ofstream(list) << "#EXTM3U\n#EXTINF:20,Song B\nb.mid\nhttp://example.org/x.mid\n# a comment\nmissing.mid\n"
                      << a << "\n";
  // Opened while a song plays: that song plays on at the queue's head, the playlist after it.
  TheShell().queue->Open({QString::fromStdString(list)});
  ASSERT_TRUE(ServeUntil([] { return !TheShell().queue->Loading(); }));
  EXPECT_EQ(QueuePaths(), (std::vector<std::string>{old, b, a}));
  EXPECT_EQ(TheShell().queue->Queue().Current(), 0u);
  EXPECT_EQ(TheShell().queue->Queue().At(1).title, "Song B");
  EXPECT_EQ(Line(), old);
  EXPECT_TRUE(MIDIPlayer_Playing());
  EXPECT_TRUE(mMessages.empty()) << "nothing asked";
  const std::string firstNote = list + ", line 4: \"http://example.org/x.mid\" is a web address, not a file; skipped";
  const std::string secondNote = list + ", line 6: \"missing.mid\": no such file; skipped";
  EXPECT_TRUE(Has("note: " + firstNote)) << ::testing::PrintToString(mEvents);
  EXPECT_TRUE(Has("note: " + secondNote));
  // The note line counts them and gives the first; its tooltip has every one.
  EXPECT_EQ(TheShell().queueWindow->NoteText().toStdString(), "2 notes (all in the tooltip), the first: " + firstNote);
  EXPECT_EQ(TheShell().queueWindow->findChild<QLabel*>("note")->toolTip().toStdString(), firstNote + "\n" + secondNote);
  Press(gMainDialog, Qt::Key_PageDown);
  EXPECT_TRUE(ServeUntil([&] { return Line() == b && MIDIPlayer_Playing(); })) << Line();

  // Given while nothing plays, it takes the queue's place and its first song starts.
  Button(MainControl::kStop)->click();
  ASSERT_FALSE(MIDIPlayer_Active());
  OpenStartupSongs({list});
  EXPECT_EQ(QueuePaths(), (std::vector<std::string>{b, a}));
  EXPECT_TRUE(ServeUntil([&] { return Line() == b && MIDIPlayer_Playing(); })) << Line();

  // Saved and read back, the same songs.
  const std::string saved = FileDir() + "/saved.m3u";
  QString whyNot;
  ASSERT_TRUE(TheShell().queue->SavePlaylist(QString::fromStdString(saved), &whyNot)) << whyNot.toStdString();
  Button(MainControl::kStop)->click();
  TheShell().queue->Clear();
  TheShell().queue->OpenPlaylist(QString::fromStdString(saved));
  EXPECT_TRUE(ServeUntil([] { return TheShell().queue->Queue().Size() == 2 && !TheShell().queue->Loading(); }));
  EXPECT_EQ(QueuePaths(), (std::vector<std::string>{b, a}));
  EXPECT_FALSE(TheShell().queue->SavePlaylist(QString::fromStdString(FileDir() + "/none/x.m3u"), &whyNot));
  EXPECT_NE(whyNot.indexOf("cannot be written"), -1);
}

// The song's own karaoke title comes before the playlist's, a length of 0 is
// read from the song, and the playlist's titles outlive a restart.
TEST_F(QueueTest, APlaylistsTitlesComeAfterTheSongsOwnAndOutliveARestart) {
  const std::string demo = std::string(VYR_EXAMPLES_DIR) + "/demo.kar";
  const std::string plain = WriteFile("plain.mid", ShortSong(60));
  const std::string list = FileDir() + "/titled.m3u8";
  std::ofstream(list) << "#EXTM3U\n#EXTINF:0,Listed demo\n" << demo << "\n#EXTINF:0,Listed plain\nplain.mid\n";
  TheShell().queue->Open({QString::fromStdString(list)});
  TheShell().queueWindow->ShowInFront();
  QAbstractItemModel* model = TheShell().queueWindow->List()->model();
  auto cell = [&](int row, int column) { return model->index(row, column).data().toString().toStdString(); };
  // demo.kar lasts 32.2 s.
  EXPECT_TRUE(ServeUntil([&] { return cell(0, 2) == "0:33" && cell(1, 2) == "0:01"; })) << cell(0, 2) << " " << cell(1, 2);
  EXPECT_EQ(cell(0, 1), "Twinkle, Twinkle, Little Star");
  EXPECT_EQ(cell(1, 1), "Listed plain");
  auto* total = gMainDialog->findChild<QLabel*>("total");
  EXPECT_TRUE(ServeUntil([&] { return total->text() == "0:33"; })) << "one rounding: " << total->text().toStdString();

  StopShell();
  StartShell();
  Watch();
  OpenStartupSongs({});
  ASSERT_EQ(QueuePaths(), (std::vector<std::string>{demo, plain}));
  EXPECT_EQ(TheShell().queue->Queue().At(0).title, "Listed demo");
  EXPECT_EQ(TheShell().queue->Queue().At(1).title, "Listed plain");
  model = TheShell().queueWindow->List()->model();
  EXPECT_TRUE(ServeUntil([&] { return cell(0, 1) == "Twinkle, Twinkle, Little Star"; })) << cell(0, 1);
  EXPECT_EQ(cell(1, 1), "Listed plain");
}

// During the pause between songs the main window shows the next song: its path
// and its own length, rounded as the queue rounds it.
TEST_F(QueueTest, DuringThePauseTheMainWindowShowsTheNextSongsLength) {
  const std::string first = WriteFile("first.mid", ShortSong(60));  // a quarter of a second: 0:01
  const std::string next = WriteFile(
      "next.mid",
      smf::File(0, 96).Add(smf::Track().Tempo(0, 500000).NoteOn(0, 0, 62, 100).NoteOff(432, 0, 62).End()).ToBytes());
  TheShell().queue->SetPauseMs(QueuePlayer::kMaxPauseMs);  // outlasts the test
  TheShell().queue->Open({QString::fromStdString(first), QString::fromStdString(next)});
  ASSERT_TRUE(ServeUntil([&] { return Has("installed 1"); })) << ::testing::PrintToString(mEvents);
  auto* total = gMainDialog->findChild<QLabel*>("total");
  // 2.25 s.
  EXPECT_TRUE(ServeUntil([&] { return total->text() == "0:03"; })) << total->text().toStdString();
  EXPECT_EQ(Line(), next);
  EXPECT_FALSE(MIDIPlayer_Playing());
  EXPECT_FALSE(Has("started 1"));
  TheShell().queueWindow->ShowInFront();
  QAbstractItemModel* model = TheShell().queueWindow->List()->model();
  EXPECT_TRUE(ServeUntil([&] { return model->index(1, 2).data().toString() == "0:03"; }));
}

TEST_F(QueueTest, TheQueueSurvivesARestartWithoutTheSongsThatAreGone) {
  const std::vector<std::string> songs = {WriteFile("a.mid", LongSong(60)), WriteFile("b.mid", LongSong(62)),
                                          WriteFile("gone.mid", LongSong(64)), WriteFile("d.mid", LongSong(65))};
  QStringList given;
  for (const std::string& song : songs) given.push_back(QString::fromStdString(song));
  TheShell().queue->Open(given);
  ASSERT_TRUE(ServeUntil([&] { return Line() == songs[0]; }));
  TheShell().queue->PlayAt(1);
  ASSERT_TRUE(ServeUntil([&] { return Line() == songs[1]; }));
  TheShell().queue->SetRepeat(playlist::Repeat::Song);
  TheShell().queue->SetPauseMs(700);

  StopShell();
  ASSERT_EQ(unlink(songs[2].c_str()), 0);
  StartShell();
  Watch();
  OpenStartupSongs({});  // as a start with nothing on the command line
  EXPECT_EQ(QueuePaths(), (std::vector<std::string>{songs[0], songs[1], songs[3]}));
  EXPECT_EQ(TheShell().queue->Queue().Current(), 1u);
  EXPECT_EQ(TheShell().queue->Queue().RepeatMode(), playlist::Repeat::Song);
  EXPECT_EQ(TheShell().queue->PauseMs(), 700);
  EXPECT_EQ(TheShell().queueWindow->NoteText().toStdString(),
            "\"" + songs[2] + "\" is no longer there; left out of the queue");
  // The current song is ready to play, not playing.
  EXPECT_EQ(Line(), songs[1]);
  EXPECT_FALSE(MIDIPlayer_Playing());
  EXPECT_TRUE(Button(MainControl::kPlay)->isEnabled());
}

// Work that ends before its half second shows nothing; work that goes on shows
// its label and how far it has come, and goes away when done.
TEST_F(ShellTest, ProgressShowsOnlyForWorkOfMoreThanHalfASecond) {
  BusyIndicator busy(gMainDialog);
  busy.Begin("Quick");
  busy.End();  // no event served in between: its delay cannot have passed
  QCoreApplication::processEvents();
  EXPECT_FALSE(busy.Shown());

  busy.Begin("Reading the songs' titles and lengths");
  busy.Progress(1, 4);
  ASSERT_TRUE(ServeUntil([&] { return busy.Shown(); }));
  auto* dialog = gMainDialog->findChild<QProgressDialog*>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->labelText(), "Reading the songs' titles and lengths");
  EXPECT_EQ(dialog->maximum(), 4);
  EXPECT_EQ(dialog->value(), 1);
  EXPECT_FALSE(dialog->isModal()) << "the other windows go on answering";
  busy.End();
  EXPECT_FALSE(busy.Shown());
}

}  // namespace
