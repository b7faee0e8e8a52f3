// Texts from a file or a playlist (a track's name, a song's title, a lyric,
// a path, a playlist's title) shown as the characters they hold in every
// window, read back from the widgets as Qt shows them: markup in them is
// never taken for rich text (an <img> would load a local file), nor "[*]" for
// a window's modified mark, nor "&" for a menu key.
#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QTextEdit>
#include <QTimer>
#include <QTreeView>
#include <QWindow>

#include "app/ChannelsWindow.h"
#include "app/mainwindow/PathLine.h"
#include "app/queue/QueuePlayer.h"
#include "app/queue/QueueWindow.h"
#include "app/mainwindow/RecentSongs.h"
#include "tests/app/ShellFixture.h"
#include "tests/app/ShownText.h"

using namespace shelltest;

namespace {

class PlainTextTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    TheShell().queue->Clear();
  }
  void TearDown() override {
    if (TheShell().queue) TheShell().queue->Clear();
    ShellTest::TearDown();
  }
};

TEST_F(PlainTextTest, MarkupInASongsTextsIsShownAsTextInEveryWindow) {
  mkdir(FileDir().c_str(), 0700);
  const std::string picture = FileDir() + "/picture.png";
  QImage(8, 8, QImage::Format_RGB32).save(QString::fromStdString(picture));
  const std::string img = "<img src=\"" + picture + "\">";
  // Long enough for the Channels window to cut it and give it whole in a tooltip.
  const std::string trackName = img + "<b>Melody</b> &amp; [*] R&B";
  const std::string title = img + "<i>Title</i> [*] R&B";
  const std::string lyric = "<img src=picture.png><b>sung<b> &amp; [*]";  // no "/": it would end a line
  const std::string song = WriteFile("<img src=picture.png> [*] R&B.kar",
                                     smf::File(1, 96)
                                         .Add(smf::Track().Tempo(0, 500000).End())
                                         .Add(smf::Track()
                                                  .Text(0, 0x03, trackName)
                                                  .Program(0, 0, 0)
                                                  .NoteOn(0, 0, 60, 100)
                                                  .NoteOff(96 * 40, 0, 60)
                                                  .End())
                                         .Add(smf::Track()
                                                  .Text(0, 0x01, "@KMIDI KARAOKE FILE")
                                                  .Text(0, 0x01, "@T" + title)
                                                  .Text(48, 0x01, "\\" + lyric)
                                                  .End())
                                         .ToBytes());
  const std::string playlistTitle = img + "<u>Listed</u> [*] R&B";
  const std::string playlist = FileDir() + "/list.m3u8";
  // The playlist's title shows for a song without a karaoke title of its own.
  const std::string untitled = WriteFile("untitled.mid", smf::File(1, 96)
                                                             .Add(smf::Track()
                                                                      .Tempo(0, 500000)
                                                                      .NoteOn(0, 0, 60, 100)
                                                                      .NoteOff(96 * 4, 0, 60)
                                                                      .End())
                                                             .ToBytes());
  std::ofstream(playlist) << "#EXTM3U\n#EXTINF:20," << playlistTitle << "\n" << song << "\n#EXTINF:2,"
                          << playlistTitle << "\n" << untitled << "\n";
  const QString songPath = QString::fromStdString(song);
  const QString fileName = QStringLiteral("<img src=picture.png> [*] R&B.kar");

  TheShell().queue->OpenPlaylist(QString::fromStdString(playlist));
  ASSERT_TRUE(ServeUntil([&] { return Line() == song && !TheShell().queue->Loading(); })) << Line();
  TheShell().channels->show();
  ASSERT_TRUE(ServeUntil([] { return TheShell().channels->findChild<QLabel*>(QStringLiteral("track0")) != nullptr; }));
  const QLabel* track = TheShell().channels->findChild<QLabel*>(QStringLiteral("track0"));
  gKaraokeDialog->show();
  gMainDialog->show();
  // The lyric shows once it is sung (the titles come first).
  const QString sung = QString::fromStdString(lyric);
  // (The display breaks its lines where they fit: compared with spaces for line ends.)
  ASSERT_TRUE(ServeUntil([&] { return gKaraokeDialog->LyricsControl()->toPlainText().simplified().contains(sung); }))
      << gKaraokeDialog->LyricsControl()->toPlainText().toStdString();
  const QAbstractItemModel* queue = TheShell().queueWindow->List()->model();
  QMenu* recent = RecentSongsMenu(gMainDialog, [](const QString&) {});
  const QAction* firstRecent = recent->actions().value(0);
  ASSERT_NE(firstRecent, nullptr);

  const struct {
    const char* place;
    QString shown;
    QString text;  // what it holds, or a part of it
  } places[] = {
      {"the Channels window's track name, cut", ShownLabel(track), QString::fromStdString(trackName).left(20)},
      {"the Channels window's track name, its tooltip", ShownAuto(track->toolTip()), QString::fromStdString(trackName)},
      {"the main window's title", gMainDialog->windowHandle()->title(), QString::fromStdString(title)},
      {"the karaoke window's title", gKaraokeDialog->windowHandle()->title(), QString::fromStdString(title)},
      {"the lyrics", gKaraokeDialog->LyricsControl()->toPlainText(), QString::fromStdString(lyric)},
      {"the path line's tooltip", ShownAuto(gMainDialog->findChild<PathLine*>()->toolTip()), songPath},
      {"the queue's title", queue->index(0, 1).data().toString(), QString::fromStdString(title)},
      {"the queue's title from the playlist", queue->index(1, 1).data().toString(), QString::fromStdString(playlistTitle)},
      {"the queue's tooltip", ShownAuto(queue->index(0, 1).data(Qt::ToolTipRole).toString()), songPath},
      {"the recent songs' entry", ShownMenuText(firstRecent->text()), fileName},
      {"the recent songs' tooltip", ShownAuto(firstRecent->toolTip()), songPath},
  };
  for (const auto& p : places) {
    EXPECT_NE(p.shown.simplified().indexOf(p.text.simplified()), -1) << p.place << " shows \"" << p.shown.toStdString() << "\"";
    EXPECT_EQ(p.shown.indexOf(QChar::ObjectReplacementCharacter), -1) << p.place << " shows a picture";
  }
  delete recent;
}

TEST_F(PlainTextTest, AMessageBoxShowsTheFileNameItTellsAsText) {
  const std::string bad = WriteFile("<img src=picture.png> <b>R&B</b>.mid", smf::Bytes(64, 'x'));
  SetUserMessageSink({});  // the real message box
  QString shown;
  QTimer::singleShot(0, [&shown] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    shown = box->textFormat() == Qt::PlainText ? box->text() : ShownAuto(box->text());
    box->accept();
  });
  TellUser(QStringLiteral("title"), QString::fromStdString("\"" + bad + "\" is not a MIDI file."));
  EXPECT_EQ(shown.toStdString(), "\"" + bad + "\" is not a MIDI file.");
}

}  // namespace
