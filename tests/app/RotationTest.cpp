// The singers in the shell, offscreen with a recording device: songs queued
// for singers take turns, the Queue window shows who sings and when, a
// singer away, back and removed, the rotation and the history across a
// restart, and a singer's repeat starting at their key and tempo.
#include <QAbstractItemModel>
#include <QInputDialog>
#include <QPushButton>
#include <QSettings>
#include <QListWidget>
#include <QMessageBox>
#include <QTreeView>
#include <QTreeWidget>

#include "app/queue/QueueWindow.h"
#include "app/ShellStrings.h"
#include "app/queue/SingerHistoryView.h"
#include "app/library/SongLibrary.h"
#include "app/library/SongMemory.h"
#include "app/queue/QueuePlayer.h"
#include "session/PlayerSession.h"
#include "tests/app/ShellFixture.h"

using namespace shelltest;

namespace {

// The model's columns of the Queue window.
constexpr int kTitleColumn = 1, kSingerColumn = 3, kStartColumn = 4;

/// A song of one note lasting exactly ms (a multiple of 5): 96 ticks a quarter at 0.48 s.
smf::Bytes SongOf(int32_t ms, uint8_t key) {
  // At 480000 microseconds a quarter and 96 ticks a quarter, one tick lasts 5 ms, so the note ends
  // at tick ms / 5: 150000 ms gives tick 30000, 250 ms gives tick 50. The division is whole, so a
  // remainder would shorten the song.
  return smf::File(0, 96)
      .Add(smf::Track().Tempo(0, 480000).Program(0, 0, 0).NoteOn(0, 0, key, 100).NoteOff(ms / 5, 0, key).End())
      .ToBytes();
}

/// A karaoke song whose titles name it and its artist.
smf::Bytes KaraokeSong(const std::string& title, const std::string& artist) {
  // The order of the two @T lines matters: the first is read as the title and the second as the
  // artist, which UpNextNamesTheSongItsArtistAndWhoFollows relies on.
  smf::Track words;
  words.Text(0, 0x01, "@KMIDI KARAOKE FILE").Text(0, 0x01, "@T" + title).Text(0, 0x01, "@T" + artist);
  for (const char* syllable : {"\\La ", "la ", "la"}) words.Text(48, 0x01, syllable);
  // Tempo, melody and words lie in tracks of their own, hence format 1. The note of four quarters
  // at half a second each lasts 2 s.
  return smf::File(1, 96)
      .Add(smf::Track().Tempo(0, 500000).End())
      .Add(smf::Track().Program(0, 0, 0).NoteOn(0, 0, 60, 100).NoteOff(96 * 4, 0, 60).End())
      .Add(words.End())
      .ToBytes();
}

// The shell's queue and its window, reached in one place each.
QueuePlayer& Queue() { return *TheShell().queue; }
// Looked up again on each call, so a test that restarts the shell does not go on with a reference
// taken before the restart.
QueueWindow& Window() { return *TheShell().queueWindow; }

// Starts each test from an empty queue with the rotation on and the default pause, and keeps the
// paths of the songs installed and started. Tests compare the whole order through Order(), and
// call Read() before they rely on lengths or on titles held in the files.
class RotationTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    Queue().Clear();
    Queue().SetPauseMs(QueuePlayer::kDefaultPauseMs);
    Queue().SetRotationOn(true);
    // Stores the emptied queue too, so that a restart inside a test does not bring back songs
    // which an earlier test left in the settings.
    Queue().Save();
    Watch();
  }
  void TearDown() override {
    // Queue() dereferences the pointer unchecked, so a queue that is not there has to be caught
    // here first.
    if (TheShell().queue) Queue().Clear();
    ShellTest::TearDown();
  }

  // Keeps paths, not indexes, because the rotation reorders the queue and an index would soon mean
  // another song. The path is therefore looked up inside the callback, while the index still
  // holds. The watcher's fields go by position: the third hears a song installed, the fourth a
  // song started.
  void Watch() {
    Queue().AddWatcher({{}, {}, [this](size_t index) { mInstalled.push_back(Queue().Queue().At(index).path); },
                        [this](size_t index) { mStarted.push_back(Queue().Queue().At(index).path); }});
  }

  /// The queue as "singer:file" from its current song's place on.
  static std::vector<std::string> Order() {
    // Goes through the whole queue from index 0, wherever the current song stands. A song without
    // a singer comes out with nothing before the colon, as ":x1.mid". For a path without a slash,
    // rfind gives npos, and npos + 1 wraps to 0, so the whole path is kept.
    std::vector<std::string> order;
    for (size_t i = 0; i < Queue().Queue().Size(); ++i) {
      const playlist::QueuedSong& song = Queue().Queue().At(i);
      order.push_back(song.singer + ":" + song.path.substr(song.path.rfind('/') + 1));
    }
    return order;
  }

  /// Each of names written as a song of ms; their paths.
  static std::vector<QString> Songs(const std::vector<std::string>& names, int32_t ms) {
    std::vector<QString> paths;
    // Gives the songs of one call different notes, counting up from 60; the next call starts at 60
    // again.
    uint8_t key = 60;
    for (const std::string& name : names) paths.push_back(QString::fromStdString(WriteFile(name, SongOf(ms, key++))));
    return paths;
  }

  // Serves events until the length and titles of each queued song have been read, which happens in
  // the background. An empty queue counts as read at once. Start times are sums of lengths, so
  // tests wait for this before they compare them.
  static bool Read() {
    return ServeUntil([] {
      for (size_t i = 0; i < Queue().Queue().Size(); ++i)
        if (!Queue().Queue().At(i).read) return false;
      return true;
    });
  }

  std::vector<std::string> mInstalled, mStarted;
};

TEST_F(RotationTest, SongsQueuedForSingersTakeTurnsAndTheWindowShowsWhoAndWhen) {
  const auto s = Songs({"a1.mid", "a2.mid", "a3.mid", "b1.mid", "c1.mid"}, 150000);
  Queue().Enqueue({s[0], s[1], s[2]}, QStringLiteral("Ann"));
  // The spaces around the name are deliberate: the song must land under plain "Bo", not under a
  // second singer.
  Queue().Enqueue({s[3]}, QStringLiteral("  Bo "));
  Queue().Enqueue({s[4]}, QStringLiteral("Cy"));
  // One song from each singer makes a round: Ann, Bo, Cy. In later rounds only Ann has songs left,
  // so a2 and a3 follow each other.
  EXPECT_EQ(Order(), (std::vector<std::string>{"Ann:a1.mid", "Bo:b1.mid", "Cy:c1.mid", "Ann:a2.mid", "Ann:a3.mid"}));
  // Songs without a singer take their turn together, joining as the others do.
  const auto x = Songs({"x1.mid"}, 90000);
  // The songs without a singer act as a fourth singer who joined last, so x1 comes after Cy in the
  // first round and before Ann's second song.
  Queue().Enqueue({x[0]});
  EXPECT_EQ(Order(), (std::vector<std::string>{"Ann:a1.mid", "Bo:b1.mid", "Cy:c1.mid", ":x1.mid", "Ann:a2.mid",
                                               "Ann:a3.mid"}));
  const UpNext up = Queue().UpNextSongs();
  EXPECT_EQ(up.index, 0u);
  EXPECT_EQ(up.singer, "Ann");
  EXPECT_EQ(up.title, "a1");
  EXPECT_EQ(up.followingSinger, "Bo");

  // Nothing plays: the first starts now, each next after the lengths and pauses.
  Queue().SetPauseMs(5000);
  ASSERT_TRUE(Read());
  const std::vector<std::optional<int64_t>> starts = Queue().StartsInMs();
  // Each start is the one before plus that song's length and the 5000 ms pause: 150000 + 5000 =
  // 155000, then 310000 and 465000. x1 lasts only 90000, so a2 starts at 465000 + 95000 = 560000,
  // and a3 at 715000.
  const std::vector<std::optional<int64_t>> expected = {0, 155000, 310000, 465000, 560000, 715000};
  EXPECT_EQ(starts, expected);

  TheShell().queueWindow->ShowInFront();
  QAbstractItemModel* model = Window().List()->model();
  auto cell = [&](int row, int column) { return model->index(row, column).data().toString().toStdString(); };
  EXPECT_EQ(cell(0, kSingerColumn), "Ann");
  EXPECT_EQ(cell(1, kTitleColumn), "b1");
  EXPECT_EQ(cell(3, kSingerColumn), "");
  EXPECT_EQ(cell(0, kStartColumn), "now");
  // Minutes are rounded to the nearest: 155 s is 2.6 minutes and shows as 3, while 310 s is 5.2
  // minutes and shows as 5.
  EXPECT_EQ(cell(1, kStartColumn), "in 3 min");
  EXPECT_EQ(cell(2, kStartColumn), "in 5 min");
  QListWidget* singers = Window().Singers();
  // Three named singers and one row for the songs without a singer, which stands last because it
  // joined last.
  ASSERT_EQ(singers->count(), 4);
  EXPECT_EQ(singers->item(1)->text(), "Bo");
  EXPECT_EQ(singers->item(3)->text(), "(no singer)");
}

TEST_F(RotationTest, UpNextNamesTheSongItsArtistAndWhoFollows) {
  const QString moon = QString::fromStdString(WriteFile("moon.kar", KaraokeSong("Moon River", "Andy Williams")));
  const auto s = Songs({"u_b1.mid"}, 30000);
  EXPECT_FALSE(Queue().UpNextSongs().index) << "nothing queued";
  Queue().Enqueue({moon}, QStringLiteral("Ann"));
  Queue().Enqueue({s[0]}, QStringLiteral("Bo"));
  // The title and artist stand inside the file, so they can be compared only once it has been
  // read.
  ASSERT_TRUE(Read());
  const UpNext up = Queue().UpNextSongs();
  EXPECT_EQ(up.index, 0u);
  EXPECT_EQ(up.singer.toStdString(), "Ann");
  EXPECT_EQ(up.title.toStdString(), "Moon River");
  EXPECT_EQ(up.artist.toStdString(), "Andy Williams");
  EXPECT_EQ(up.followingSinger.toStdString(), "Bo");
}

TEST_F(RotationTest, ASingersRepeatCountsAtTheTempoTheySangIt) {
  const auto s = Songs({"slow.mid", "after.mid"}, 30000);
  ASSERT_TRUE(TheShell().library->Db());
  TheShell().library->Db()->AddSung({0, "Gil", s[0].toStdString(), "slow", 1, 0, 50});
  Queue().SetPauseMs(1000);
  Queue().Enqueue({s[0]}, QStringLiteral("Gil"));
  Queue().Enqueue({s[1]}, QStringLiteral("Hub"));
  ASSERT_TRUE(Read());
  // At 50 percent tempo Gil's 30000 ms take 60000 ms, and the 1000 ms pause puts Hub at 61000.
  // Counted at the written tempo, Hub would start at 31000.
  EXPECT_EQ(Queue().StartsInMs(), (std::vector<std::optional<int64_t>>{0, 61000}));
}

TEST_F(RotationTest, ASongPlayingCountsWithTheTimeItHasLeft) {
  const auto s = Songs({"now.mid"}, 20000);
  const auto next = Songs({"next.mid"}, 1000);
  Queue().Enqueue({s[0]}, QStringLiteral("Ann"));
  Queue().Enqueue({next[0]}, QStringLiteral("Bo"));
  Queue().SetPauseMs(3000);
  ASSERT_TRUE(Read());
  Queue().PlayNext();
  ASSERT_TRUE(ServeUntil([] { return MIDIPlayer_Playing() != 0; }));
  const std::vector<std::optional<int64_t>> starts = Queue().StartsInMs();
  // The size is asserted before the elements are used, and starts[1] is checked for a value before
  // it is dereferenced.
  ASSERT_EQ(starts.size(), 2u);
  EXPECT_FALSE(starts[0]) << "playing";
  ASSERT_TRUE(starts[1]);
  // What is left of the song, never more than its length, then the pause.
  EXPECT_LE(*starts[1], 20000 + 3000);
  // The song runs on while the test asks, so only bounds can be checked: at least the pause alone,
  // at most the full 20000 ms plus the pause.
  EXPECT_GE(*starts[1], 3000);
  EXPECT_EQ(Queue().UpNextSongs().singer, "Bo");
}

TEST_F(RotationTest, TheTurnsPlayFromOneSongToTheNext) {
  const auto s = Songs({"t_a1.mid", "t_a2.mid", "t_b1.mid"}, 250);
  Queue().SetPauseMs(0);
  Queue().Enqueue({s[0], s[1]}, QStringLiteral("Ann"));
  Queue().Enqueue({s[2]}, QStringLiteral("Bo"));
  Queue().PlayNext();
  // Waiting for the player to fall idle as well as for three starts shows that the last song
  // ended.
  ASSERT_TRUE(ServeUntil([&] { return mStarted.size() == 3 && !MIDIPlayer_Active(); }));
  EXPECT_EQ(mStarted, (std::vector<std::string>{s[0].toStdString(), s[2].toStdString(), s[1].toStdString()}));
}

TEST_F(RotationTest, ASingerAwayIsSkippedUntilBackAndARemovedOneTakesTheirSongs) {
  const auto s = Songs({"w_a1.mid", "w_a2.mid", "w_b1.mid", "w_c1.mid", "w_c2.mid"}, 30000);
  Queue().Enqueue({s[0], s[1]}, QStringLiteral("Ann"));
  Queue().Enqueue({s[2]}, QStringLiteral("Bo"));
  Queue().Enqueue({s[3], s[4]}, QStringLiteral("Cy"));
  Queue().SetSingerAway(QStringLiteral("Bo"), true);
  EXPECT_EQ(Order(), (std::vector<std::string>{"Ann:w_a1.mid", "Cy:w_c1.mid", "Ann:w_a2.mid", "Cy:w_c2.mid",
                                               "Bo:w_b1.mid"}));
  // An away singer's song stays in the queue but drops behind those of the singers present, here
  // to index 4, and has no start time.
  EXPECT_TRUE(Queue().Held(4));
  EXPECT_FALSE(Queue().StartsInMs()[4]);
  TheShell().queueWindow->ShowInFront();
  EXPECT_EQ(Window().List()->model()->index(4, kStartColumn).data().toString(), "away");
  EXPECT_EQ(Window().Singers()->item(1)->text(), "Bo (away)");

  Queue().SetSingerAway(QStringLiteral("Bo"), false);
  // Bo comes back to the old place between Ann and Cy, not to the end of the turns.
  EXPECT_EQ(Order(), (std::vector<std::string>{"Ann:w_a1.mid", "Bo:w_b1.mid", "Cy:w_c1.mid", "Ann:w_a2.mid",
                                               "Cy:w_c2.mid"}));
  Queue().MoveSinger(QStringLiteral("Cy"), -1);
  EXPECT_EQ(Order(), (std::vector<std::string>{"Ann:w_a1.mid", "Cy:w_c1.mid", "Bo:w_b1.mid", "Ann:w_a2.mid",
                                               "Cy:w_c2.mid"}));
  Queue().RemoveSinger(QStringLiteral("Cy"));
  EXPECT_EQ(Order(), (std::vector<std::string>{"Ann:w_a1.mid", "Bo:w_b1.mid", "Ann:w_a2.mid"}));
  EXPECT_FALSE(Queue().Rotation().Has("Cy"));
  EXPECT_EQ(Window().Singers()->count(), 2);

  // A song given a singer takes its turn; with the rotation off the queue's order stands.
  Queue().SetSinger({2}, QStringLiteral("Di"));
  // Index 2 was Ann's second song. Di is new to the rotation and so joins after Bo.
  EXPECT_EQ(Order(), (std::vector<std::string>{"Ann:w_a1.mid", "Bo:w_b1.mid", "Di:w_a2.mid"}));
  Queue().SetRotationOn(false);
  // With the rotation off nothing sorts the songs back into turns, so the move that follows keeps
  // Di's song first.
  EXPECT_FALSE(Queue().RotationRuns());
  Queue().Move(2, 0);
  EXPECT_EQ(Order(), (std::vector<std::string>{"Di:w_a2.mid", "Ann:w_a1.mid", "Bo:w_b1.mid"}));
}

TEST_F(RotationTest, TheQueueWindowNamesTheSingerOfTheSelectedSongsAndMovesSingers) {
  const auto s = Songs({"q_1.mid", "q_2.mid", "q_3.mid"}, 30000);
  Queue().Enqueue({s[0]}, QStringLiteral("Ann"));
  Queue().Enqueue({s[1], s[2]});
  TheShell().queueWindow->ShowInFront();
  QTreeView* list = Window().List();
  list->selectionModel()->select(list->model()->index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
  list->selectionModel()->select(list->model()->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
  // The answer is arranged before the click, because the click is what opens the dialog.
  AnswerModal<QInputDialog>([](QInputDialog* dialog) {
    dialog->setTextValue(QStringLiteral("Bo"));
    dialog->accept();
  });
  Window().findChild<QPushButton*>(QStringLiteral("singer"))->click();
  EXPECT_EQ(Order(), (std::vector<std::string>{"Ann:q_1.mid", "Bo:q_2.mid", "Bo:q_3.mid"}));
  // Bo chosen in the singers' list and moved up: Bo's turn comes first.
  QListWidget* singers = Window().Singers();
  // The row is found by the name kept under Qt::UserRole, since the text shown can carry an
  // addition such as "(away)".
  for (int row = 0; row < singers->count(); ++row)
    if (singers->item(row)->data(Qt::UserRole).toString() == QStringLiteral("Bo")) singers->setCurrentRow(row);
  Window().findChild<QPushButton*>(QStringLiteral("singerUp"))->click();
  EXPECT_EQ(Order(), (std::vector<std::string>{"Bo:q_2.mid", "Ann:q_1.mid", "Bo:q_3.mid"}));
  // One button serves both ways, its text changing with the singer's state. Bo is not chosen again
  // before these clicks, so the list must keep Bo current while it is updated.
  auto* away = Window().findChild<QPushButton*>(QStringLiteral("singerAway"));
  away->click();
  EXPECT_TRUE(Queue().Rotation().Away("Bo"));
  EXPECT_EQ(away->text(), "Back");
  away->click();
  EXPECT_FALSE(Queue().Rotation().Away("Bo"));
  Window().findChild<QPushButton*>(QStringLiteral("singerRemove"))->click();
  EXPECT_EQ(Order(), (std::vector<std::string>{"Ann:q_1.mid"}));
}

TEST_F(RotationTest, ARestartBringsBackTheSingersTheirTurnsAndTheHistory) {
  const auto s = Songs({"r_a1.mid", "r_a2.mid", "r_b1.mid", "r_c1.mid"}, 20000);
  Queue().Enqueue({s[0], s[1]}, QStringLiteral("Ann"));
  Queue().Enqueue({s[2]}, QStringLiteral("Bo"));
  Queue().Enqueue({s[3]}, QStringLiteral("Cy"));
  Queue().PlayNext();  // Ann sings
  ASSERT_TRUE(ServeUntil([] { return MIDIPlayer_Playing() != 0; }));
  Queue().SetSingerAway(QStringLiteral("Cy"), true);
  Queue().MoveSinger(QStringLiteral("Bo"), 1);  // after Cy
  const std::vector<std::string> before = Order();
  // The singers now stand as Ann, Cy, Bo. Cy is away, so Bo follows Ann, and Cy's song waits at
  // the end.
  EXPECT_EQ(before, (std::vector<std::string>{"Ann:r_a1.mid", "Bo:r_b1.mid", "Ann:r_a2.mid", "Cy:r_c1.mid"}));

  StopShell();
  StartShell();
  OpenStartupSongs({});  // as a start with nothing on the command line
  EXPECT_EQ(Order(), before);
  EXPECT_EQ(Queue().Queue().Current(), 0u);
  ASSERT_EQ(Queue().Rotation().Singers().size(), 3u);
  // Cy's place among the singers is kept apart from the place of the song: second here, though the
  // song is last in the queue.
  EXPECT_EQ(Queue().Rotation().Singers()[1].name, "Cy");
  EXPECT_TRUE(Queue().Rotation().Away("Cy"));
  EXPECT_EQ(Queue().Rotation().LastSinger(), std::optional<std::string>("Ann"));
  // Ann had the last turn and Cy, who is next, is away, so the turn falls to Bo.
  EXPECT_EQ(Queue().UpNextSongs().singer, "Bo");
  // Ann's song is in the history, as the library keeps it.
  ASSERT_TRUE(Queue().History());
  const auto sung = Queue().History()->LastSung("Ann", s[0].toStdString());
  ASSERT_TRUE(sung);
  EXPECT_EQ(sung->title, "r_a1");
}

TEST_F(RotationTest, AQueueStoredBeforeSingersWereKeptComesBackWithoutThem) {
  const auto s = Songs({"old_1.mid", "old_2.mid"}, 20000);
  {
    // As an older player left the settings: the queue's keys, none of the evening's.
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, "TovelsMidiPlayer");
    // Saving the queue in SetUp may have left these keys behind, so they are removed to leave only
    // the queue itself.
    for (const char* key : {"queueSingers", "rotationSingers", "rotationAway", "rotationLast", "rotationOn"})
      store.remove(QString::fromLatin1(key));
    store.setValue("queue", QStringList{s[0], s[1]});
    // Positions count from 0, so this is the second song.
    store.setValue("queuePosition", 1);
    store.sync();
  }
  Queue().Restore(false);
  EXPECT_EQ(Order(), (std::vector<std::string>{":old_1.mid", ":old_2.mid"}));
  EXPECT_EQ(Queue().Queue().Current(), 1u);
  EXPECT_TRUE(Queue().RotationOn()) << "on, for the first singer named";
  // Being on is the setting; running also needs a singer. Ann's song below is what makes it run.
  EXPECT_FALSE(Queue().RotationRuns());
  Queue().Enqueue({s[0]}, QStringLiteral("Ann"));
  EXPECT_TRUE(Queue().RotationRuns());
}

TEST_F(RotationTest, ASingersRepeatStartsAtTheKeyAndTempoTheySangIt) {
  const std::string song = WriteFile("repeat.mid", LongSong(60));
  const QString path = QString::fromStdString(song);
  ASSERT_TRUE(TheShell().library->Db());
  // What the song remembers for anyone is below what the singer sang it at.
  TheShell().library->Db()->RememberKeyAndTempo(song, -2, 110);
  Queue().Enqueue({path}, QStringLiteral("Eve"));
  Queue().PlayAt(0);
  // The key and tempo are changed only once the song plays, so that they belong to Eve's singing
  // of it.
  ASSERT_TRUE(ServeUntil([] { return MIDIPlayer_Playing() != 0; }));
  gSession->SetKey(3);
  gSession->SetTempoScale(90);

  Queue().Enqueue({path}, QStringLiteral("Eve"));
  Queue().Enqueue({path}, QStringLiteral("Fay"));
  // Fay's turn comes first; the host plays Eve's again out of turn.
  EXPECT_EQ(Order(), (std::vector<std::string>{"Eve:repeat.mid", "Fay:repeat.mid", "Eve:repeat.mid"}));
  Queue().PlayAt(2);
  // The first song may still be playing just after PlayAt, so the count of installed songs tells
  // the second one apart from it.
  ASSERT_TRUE(ServeUntil([&] { return mInstalled.size() == 2 && MIDIPlayer_Playing(); }));
  EXPECT_EQ(Queue().Queue().At(*Queue().Queue().Current()).singer, "Eve");
  EXPECT_EQ(gSession->Key(), 3);
  EXPECT_EQ(gSession->TempoScale(), 90);
  EXPECT_TRUE(!KeyAndTempoOffer() || !KeyAndTempoOffer()->isVisible()) << "no offer over the singer's own";

  // Another singer starts at the song's own key and tempo, the song's memory offered.
  Queue().PlayNext();
  ASSERT_TRUE(ServeUntil([&] { return mInstalled.size() == 3 && MIDIPlayer_Playing(); }));
  EXPECT_EQ(Queue().Queue().At(*Queue().Queue().Current()).singer, "Fay");
  // Fay gets neither Eve's +3 and 90 nor the remembered -2 and 110; the remembered pair is only
  // offered.
  EXPECT_EQ(gSession->Key(), 0);
  EXPECT_EQ(gSession->TempoScale(), 100);
  EXPECT_TRUE(KeyAndTempoOffer());
  const auto sung = Queue().History()->LastSung("Eve", song);
  ASSERT_TRUE(sung);
  EXPECT_EQ(sung->key, 3);
  EXPECT_EQ(sung->tempo, 90);

  // The history window lists it, the latest first: Fay's, then Eve's two.
  TheShell().queueWindow->ShowInFront();
  Window().findChild<QPushButton*>(QStringLiteral("history"))->click();
  auto* view = Window().findChild<SingerHistoryView*>();
  ASSERT_TRUE(view);
  QTreeWidget* rows = view->List();
  // More than three rows are allowed; only the newest ones are compared.
  ASSERT_GE(rows->topLevelItemCount(), 3);
  EXPECT_EQ(rows->topLevelItem(0)->text(0), "Fay");
  EXPECT_EQ(rows->topLevelItem(1)->text(0), "Eve");
  EXPECT_EQ(rows->topLevelItem(1)->text(1), "repeat");
  EXPECT_EQ(rows->topLevelItem(1)->text(3), "+3");
  EXPECT_EQ(rows->topLevelItem(1)->text(4), "90 %");
  view->close();
}

}  // namespace
