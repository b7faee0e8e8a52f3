// The Library window in the shell, offscreen with a recording device: L shows
// it with the search field's focus; typing finds, Enter plays the song now,
// Ctrl+Enter puts it in the queue, Add for singer for a singer; a scan's
// progress and its end.
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "app/library/LibraryWindow.h"
#include "app/queue/QueuePlayer.h"
#include "app/library/SongLibrary.h"
#include "tests/app/KeyPress.h"
#include "tests/app/ShellFixture.h"

using namespace shelltest;

namespace {

/// A format-0 song named title of one note on key, a quarter of a second long.
smf::Bytes NamedSong(const std::string& title, uint8_t key) {
  return smf::File(0, 96)
      .Add(smf::Track().Text(0, 3, title).Tempo(0, 500000).Program(0, 0, 0).NoteOn(0, 0, key, 100).NoteOff(48, 0, key).End())
      .ToBytes();
}

bool Struck(const RecordingDevice& device, uint8_t key) {
  for (const auto& m : device.Messages())
    if (m.size() == 3 && (m[0] & 0xF0) == 0x90 && m[1] == key && m[2] != 0) return true;
  return false;
}

class LibraryWindowTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    TheShell().queue->Clear();
    mRiver = WriteFile("library/river.mid", NamedSong("Moon River", 67));
    mBlue = WriteFile("library/blue.mid", NamedSong("Blue Moon", 71));
    ASSERT_TRUE(TheShell().library->Db()) << TheShell().library->Notice().toStdString();
    ASSERT_TRUE(TheShell().library->Db()->AddFolder(FileDir() + "/library"));
    // The start-up rescan may still run: this one starts after it.
    ASSERT_TRUE(
        ServeUntil([] { return TheShell().library->Rescan({FileDir() + "/library"}); }, std::chrono::seconds(60)));
    ASSERT_TRUE(ServeUntil([] { return !TheShell().library->Scanner().Running(); }, std::chrono::seconds(60)));
  }
  void TearDown() override {
    if (TheShell().queue) TheShell().queue->Clear();
    ShellTest::TearDown();
  }
  static std::string WriteFile(const std::string& name, const smf::Bytes& bytes) {
    mkdir(FileDir().c_str(), 0700);
    mkdir((FileDir() + "/library").c_str(), 0700);
    return shelltest::WriteFile(name, bytes);
  }
  /// L in the main window, then words typed in the search field.
  static void Search(const QString& words) {
    Press(gMainDialog, Qt::Key_L);
    const LibraryWindow* window = TheShell().libraryWindow;
    ASSERT_TRUE(ServeUntil([window] { return window->isVisible() && window->Search()->hasFocus(); }));
    QTest::keyClicks(TheShell().libraryWindow->Search(), words);
  }
  static QString FirstTitle() {
    QTreeWidgetItem* first = TheShell().libraryWindow->Results()->topLevelItem(0);
    return first ? first->text(0) : QString();
  }
  std::string mRiver, mBlue;
};

TEST_F(LibraryWindowTest, TypingFindsAndEnterPlaysTheSongNow) {
  ASSERT_NO_FATAL_FAILURE(Search(QStringLiteral("riv mo")));
  EXPECT_EQ(TheShell().libraryWindow->Results()->topLevelItemCount(), 1);
  EXPECT_EQ(FirstTitle().toStdString(), "Moon River");
  QTest::keyClick(TheShell().libraryWindow->Search(), Qt::Key_Return);
  EXPECT_TRUE(ServeUntil([&] { return Struck(*mDevice, 67); })) << "Enter plays the song found";
  ASSERT_TRUE(TheShell().queue->Queue().Current());
  EXPECT_EQ(TheShell().queue->Queue().At(*TheShell().queue->Queue().Current()).path, mRiver);
}

TEST_F(LibraryWindowTest, CtrlEnterPutsTheSongInTheQueueWithoutPlayingIt) {
  ASSERT_NO_FATAL_FAILURE(Search(QStringLiteral("moon")));
  EXPECT_EQ(TheShell().libraryWindow->Results()->topLevelItemCount(), 2);
  // Down moves from the first song found to the second.
  QTest::keyClick(TheShell().libraryWindow->Search(), Qt::Key_Down);
  const QString chosen = TheShell().libraryWindow->Results()->currentItem()->text(0);
  QTest::keyClick(TheShell().libraryWindow->Search(), Qt::Key_Return, Qt::ControlModifier);
  ASSERT_EQ(TheShell().queue->Queue().Size(), 1u);
  EXPECT_EQ(TheShell().queue->Queue().At(0).path, chosen == QStringLiteral("Moon River") ? mRiver : mBlue);
  EXPECT_NE(TheShell().libraryWindow->NoteText().indexOf(QStringLiteral("is in the queue")), -1);
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  EXPECT_FALSE(Struck(*mDevice, 67) || Struck(*mDevice, 71)) << "queued, not played";
}

TEST_F(LibraryWindowTest, AddForSingerQueuesTheSongForTheNameGivenWithTheSingersOffered) {
  TheShell().queue->Enqueue({QString::fromStdString(mBlue)}, QStringLiteral("Ann"));
  ASSERT_NO_FATAL_FAILURE(Search(QStringLiteral("river")));
  auto* add = TheShell().libraryWindow->findChild<QPushButton*>(QStringLiteral("addForSinger"));
  ASSERT_TRUE(add);
  EXPECT_EQ(add->text(), QString::fromUtf8("Add for singer\u2026"));
  QStringList offered;
  AnswerModal<QInputDialog>([&](QInputDialog* dialog) {
    offered = dialog->comboBoxItems();
    dialog->setTextValue(QStringLiteral(" Hal  Jo "));
    dialog->accept();
  });
  add->click();
  EXPECT_EQ(offered, QStringList{QStringLiteral("Ann")});
  ASSERT_EQ(TheShell().queue->Queue().Size(), 2u);
  EXPECT_EQ(TheShell().queue->Queue().At(1).path, mRiver);
  EXPECT_EQ(TheShell().queue->Queue().At(1).singer, "Hal Jo");
  EXPECT_NE(TheShell().libraryWindow->NoteText().indexOf(QStringLiteral("in the queue for Hal Jo")), -1);
  // Cancelled: nothing is queued.
  AnswerModal<QInputDialog>([](QInputDialog* dialog) { dialog->reject(); });
  add->click();
  EXPECT_EQ(TheShell().queue->Queue().Size(), 2u);
}

TEST_F(LibraryWindowTest, ASongWrittenIntoAWatchedFolderIsFoundWithoutARescan) {
  TheShell().library->WatchFolders();
  ASSERT_NO_FATAL_FAILURE(Search(QStringLiteral("danube")));
  EXPECT_EQ(TheShell().libraryWindow->Results()->topLevelItemCount(), 0);
  // The watch starts a moment after it is asked for: the song is written
  // again now and then (less often than the quiet a change waits for) until
  // it is seen.
  auto written = std::chrono::steady_clock::now() - std::chrono::hours(1);
  EXPECT_TRUE(ServeUntil([&] {
    if (std::chrono::steady_clock::now() - written > std::chrono::seconds(5)) {
      WriteFile("library/danube.mid", NamedSong("The Blue Danube", 74));
      written = std::chrono::steady_clock::now();
    }
    return FirstTitle() == QStringLiteral("The Blue Danube");
  }, std::chrono::seconds(60)));
}

TEST_F(LibraryWindowTest, AScanEndsWithItsCountsAndNewSongsAreFound) {
  WriteFile("library/new.mid", NamedSong("Fly Me To The Moon", 72));
  Press(gMainDialog, Qt::Key_L);
  ASSERT_TRUE(TheShell().library->Rescan());
  ASSERT_TRUE(ServeUntil([] { return TheShell().libraryWindow->NoteText().startsWith(QStringLiteral("Scan done")); },
                         std::chrono::seconds(60)))
      << TheShell().libraryWindow->NoteText().toStdString();
  const QString note = TheShell().libraryWindow->NoteText();
  EXPECT_NE(note.indexOf(QStringLiteral("1 songs read")), -1) << note.toStdString();
  QTest::keyClicks(TheShell().libraryWindow->Search(), QStringLiteral("fly"));
  EXPECT_EQ(FirstTitle().toStdString(), "Fly Me To The Moon");
}

}  // namespace
