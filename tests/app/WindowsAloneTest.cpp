// Each window built alone, without the shell, from what it is handed: the
// main and karaoke windows give what is dropped on them (and their buttons'
// requests) to the actions they were given, the Queue window shows the queue
// it was given, and the Library window finds songs in the library it was
// given and puts them in the queue it was given.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>
#include <QUrl>

#include "app/karaokewindow/KaraokeDialog.h"
#include "app/library/LibraryWindow.h"
#include "app/mainwindow/MainDialog.h"
#include "app/queue/QueuePlayer.h"
#include "app/queue/QueueWindow.h"
#include "app/library/SongLibrary.h"
#include "app/WindowActions.h"
#include "tests/karaoke/QtTestApp.h"
#include "tests/support/PrivateDir.h"
#include "tests/support/SmfBytes.h"

namespace {

// Runs this thread's event loop in turns of up to 10 ms until done() holds, and gives up with
// false after 60 seconds. Results that background work posts to this thread arrive only while
// events are served, so a plain sleep would not do.
bool ServeUntil(const std::function<bool()>& done) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!done()) {
    if (std::chrono::steady_clock::now() > giveUp) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

/// A song of one note under a title (its first text event), in folder.
std::string WriteSong(const std::string& folder, const std::string& name, const std::string& title) {
  // The result is ignored because the folder may exist already, as mDir does. Only the last level
  // is made, so the parent must exist.
  mkdir(folder.c_str(), 0700);
  // At 96 ticks a quarter note and 500000 microseconds a quarter, the note's end at tick 960 is 10
  // quarters, or 5 seconds, which the Queue window test expects to read as 0:05.
  const smf::Bytes bytes =
      smf::File(0, 96)
          .Add(smf::Track().Text(0, 3, title).Tempo(0, 500000).NoteOn(0, 0, 60, 100).NoteOff(960, 0, 60).End())
          .ToBytes();
  const std::string path = folder + "/" + name;
  // The temporary stream closes at the end of this statement, so the file is complete before its
  // path is handed out.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
  return path;
}

// Plays a drag and drop with made-up events. sendEvent returns only after delivery, so data can
// live on the stack. The enter must be accepted first; if it is not, the assertion leaves this
// function without sending the drop, and the caller carries on.
void Drop(QWidget* target, const QList<QUrl>& urls) {
  QMimeData data;
  data.setUrls(urls);
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &enter);
  ASSERT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &drop);
}

/// Actions that record what a window asked for.
struct Asked {
  std::vector<QStringList> opened;
  std::vector<std::string> shown;

  // The callbacks keep a pointer to this object, so it must stay in place and outlive the window
  // that holds them; the tests declare it before the window, which is therefore destroyed first.
  WindowActions Actions() {
    WindowActions actions;
    actions.openSongs = [this](const QStringList& paths) { opened.push_back(paths); };
    actions.showChannels = [this] { shown.push_back("channels"); };
    actions.showLibrary = [this] { shown.push_back("library"); };
    return actions;
  }
};

class WindowsAloneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UsePrivateConfigDir();
    QtTestApp();
    mDir = NewPrivateSubdir();
  }
  std::string mDir;
};

TEST_F(WindowsAloneTest, TheMainWindowGivesItsDropsAndButtonsToTheActionsItWasHanded) {
  Asked asked;
  MainDialog window(asked.Actions());
  const std::string song = WriteSong(mDir, "dropped.mid", "Dropped");
  Drop(&window, {QUrl("https://example.org/song.mid"), QUrl::fromLocalFile(QString::fromStdString(song))});
  ASSERT_EQ(asked.opened.size(), 1u);
  EXPECT_EQ(asked.opened[0], QStringList{QString::fromStdString(song)}) << "only the local file, once";

  for (const char* name : {"channels", "library"}) {
    auto* button = window.findChild<QPushButton*>(QString::fromLatin1(name));
    ASSERT_TRUE(button) << name;
    button->click();
  }
  EXPECT_EQ(asked.shown, (std::vector<std::string>{"channels", "library"}));
}

TEST_F(WindowsAloneTest, TheKaraokeWindowGivesItsDropsToTheActionsItWasHanded) {
  Asked asked;
  KaraokeDialog window(asked.Actions());
  const std::string first = WriteSong(mDir, "a.mid", "A"), second = WriteSong(mDir, "b.mid", "B");
  Drop(&window,
       {QUrl::fromLocalFile(QString::fromStdString(first)), QUrl::fromLocalFile(QString::fromStdString(second))});
  ASSERT_EQ(asked.opened.size(), 1u);
  EXPECT_EQ(asked.opened[0], (QStringList{QString::fromStdString(first), QString::fromStdString(second)}));
}

TEST_F(WindowsAloneTest, TheQueueWindowListsTheQueueItWasHandedWithTheSongsNamesAndLengths) {
  QueuePlayer queue(nullptr);
  // The window is built while the queue is still empty, so the rows checked below can only come
  // from changes made to the queue later.
  QueueWindow window(&queue);
  const std::string first = WriteSong(mDir, "first.mid", "First"), second = WriteSong(mDir, "second.mid", "Second");
  queue.Enqueue({QString::fromStdString(first), QString::fromStdString(second)});
  const QAbstractItemModel* list = window.List()->model();
  ASSERT_EQ(list->rowCount(), 2);
  // The titles and lengths are read in the background; the list shows them once in.
  EXPECT_TRUE(ServeUntil([list] {
    return list->index(0, 2).data().toString() == QStringLiteral("0:05") &&
           list->index(1, 2).data().toString() == QStringLiteral("0:05");
  })) << list->index(0, 2).data().toString().toStdString();
  // The titles written differ from the file names in their capital letter, so this shows that
  // column 1 takes the name from the file, without its extension.
  EXPECT_EQ(list->index(0, 1).data().toString(), QStringLiteral("first"));
  EXPECT_EQ(list->index(1, 1).data().toString(), QStringLiteral("second"));

  queue.Remove({0});
  ASSERT_EQ(list->rowCount(), 1);
  EXPECT_EQ(list->index(0, 1).data().toString(), QStringLiteral("second"));
}

TEST_F(WindowsAloneTest, TheLibraryWindowFindsInItsLibraryAndQueuesInItsQueue) {
  const std::string folder = mDir + "/songs";
  const std::string river = WriteSong(folder, "river.mid", "Moon River");
  WriteSong(folder, "blue.mid", "Blue Moon");
  SongLibrary library(mDir + "/library.db");
  ASSERT_TRUE(library.Db()) << library.Notice().toStdString();
  ASSERT_TRUE(library.Db()->AddFolder(folder));
  ASSERT_TRUE(library.Rescan());
  // The scan must have ended before the search, or the songs may not be in the library yet.
  ASSERT_TRUE(ServeUntil([&] { return !library.Scanner().Running(); }));
  QueuePlayer queue(nullptr);
  LibraryWindow window(&library, &queue);

  QTest::keyClicks(window.Search(), QStringLiteral("river"));
  // With two songs in the library, one result means the search text has been applied; the list may
  // follow the typing later, so events are served until then.
  ASSERT_TRUE(ServeUntil([&] { return window.Results()->topLevelItemCount() == 1; }))
      << window.Results()->topLevelItemCount();
  // The title comes from the song's text event, not from the name river.mid.
  EXPECT_EQ(window.Results()->topLevelItem(0)->text(0), QStringLiteral("Moon River"));
  // Ctrl+Return in the search field queues the found song, although the test selects no row.
  QTest::keyClick(window.Search(), Qt::Key_Return, Qt::ControlModifier);
  ASSERT_EQ(queue.Queue().Size(), 1u);
  EXPECT_EQ(queue.Queue().At(0).path, river);
}

}  // namespace
