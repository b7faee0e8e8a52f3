// Pictures of the windows while a karaoke song plays (and of the Queue window), for the documentation
// (saved to $VYR_SCREENSHOT_DIR, else beside this test program; the karaoke
// window's own are taken on a 1280×720 screen, KaraokeScreenTest), checked for
// what a user must see: the lyrics on their dark blue, partly sung in yellow.
#include <QAbstractItemModel>
#include <QImage>
#include <QLineEdit>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QSlider>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

#include "app/ChannelsWindow.h"
#include "app/library/LibraryWindow.h"
#include "app/karaokewindow/NoteBars.h"
#include "app/queue/QueuePlayer.h"
#include "app/queue/QueueWindow.h"
#include "app/library/SongLibrary.h"
#include "karaoke/CWinKar.h"
#include "tests/app/ShellFixture.h"

using namespace shelltest;

namespace {

int SungCharacters(QTextEdit& edit) {
  int sung = 0;
  for (QTextBlock b = edit.document()->begin(); b.isValid(); b = b.next())
    for (auto it = b.begin(); !it.atEnd(); ++it)
      if (it.fragment().charFormat().foreground().color() == CWinKar::kHiliteColor) sung += it.fragment().length();
  return sung;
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

}  // namespace

TEST_F(ShellTest, BothWindowsWhileAKaraokeSongPlays) {
  OpenSong((std::string(VYR_EXAMPLES_DIR) + "/demo.kar"));
  // A singer's settings, as the row under the slider shows them.
  MIDIPlayer_SetKey(-2);
  MIDIPlayer_SetTempoScale(90);
  TheShell().channels->show();
  gKaraokeDialog->resize(480, 300);
  LOGFONTA large{};  // as a user sets it in the Font dialog: 22 pixels, bold
  large.lfHeight = -22;
  large.lfWeight = 700;
  gKarDisplay->SetFont(large);
  QTextEdit& lyrics = *gKaraokeDialog->LyricsControl();
  // A few syllables of the first line sung: some six seconds into the song.
  ASSERT_TRUE(ServeUntil([&] { return SungCharacters(lyrics) >= 12; }, std::chrono::seconds(60)));
  const auto* slider = qobject_cast<QSlider*>(gMainDialog->Control(MainControl::kSlider));
  ASSERT_TRUE(ServeUntil([&] { return slider->value() > 0; }));

  ASSERT_TRUE(ServeUntil([] {
    return gMainDialog->findChild<QLabel*>("keyValue")->text() == QString::fromUtf8("\u22122");
  }));
  ASSERT_TRUE(ServeUntil([] { return TheShell().channels->findChild<QLabel*>("light0")->property("lit").toBool(); }))
      << "the melody's light";

  const QImage main = gMainDialog->grab().toImage();
  const QImage channels = TheShell().channels->grab().toImage();
  const QImage karaoke = gKaraokeDialog->grab().toImage();
  EXPECT_EQ(main.size(), gMainDialog->size() * gMainDialog->devicePixelRatio());
  EXPECT_GT(PixelsOf(karaoke, CWinKar::kBackColor), karaoke.width() * karaoke.height() / 2);
  EXPECT_GT(PixelsOf(karaoke, CWinKar::kHiliteColor), 0) << "no sung syllable shows";
  EXPECT_GT(PixelsOf(karaoke, CWinKar::kTextColor), 0) << "no syllable to sing shows";
  EXPECT_TRUE(main.save(ShotDir() + "/main-window.png"));
  EXPECT_TRUE(channels.save(ShotDir() + "/channels-window.png"));
}

TEST_F(ShellTest, TheNoteBarsUnderTheLyricsWhileTheMelodySounds) {
  gKaraokeDialog->resize(640, 400);
  gKaraokeDialog->show();
  OpenSong((std::string(VYR_EXAMPLES_DIR) + "/demo.kar"));
  NoteBars* bars = gKaraokeDialog->NoteBarsStrip();
  QTextEdit& lyrics = *gKaraokeDialog->LyricsControl();
  // Some syllables of a line sung, a note of the melody sounding.
  ASSERT_TRUE(ServeUntil([&] { return SungCharacters(lyrics) >= 12 && bars->KeyAtNow() >= 0; }));
  MIDIPlayer_PauseButton();
  ASSERT_TRUE(ServeUntil([] { return MIDIPlayer_Paused() != 0; }));
  bars->Tick();
  const QImage karaoke = gKaraokeDialog->grab().toImage();
  const QImage strip = bars->grab().toImage();
  EXPECT_GT(PixelsOf(strip, NoteBars::kSoundingBar), 0) << "the note sounding is lit";
  EXPECT_GT(PixelsOf(karaoke.copy(lyrics.geometry()), CWinKar::kHiliteColor), 0) << "the words above the bars";
  EXPECT_TRUE(karaoke.save(ShotDir() + "/note-bars.png"));
}

TEST_F(ShellTest, TheQueueWindowWithAnEveningOfSongs) {
  TheShell().queue->Clear();
  TheShell().queue->SetPauseMs(QueuePlayer::kDefaultPauseMs);
  const std::string demo = std::string(VYR_EXAMPLES_DIR) + "/demo.kar";
  auto song = [](const char* name) { return QString::fromStdString(WriteFile(name, LongSong(60))); };
  // An evening in rotation: Ann sings, Bo follows, Cy is away, a song without
  // a singer takes its turn, and one of them cannot be played.
  TheShell().queue->Enqueue({QString::fromStdString(demo), song("Last dance.kar")}, QStringLiteral("Ann"));
  TheShell().queue->Enqueue({song("Evening song.mid")}, QStringLiteral("Bo"));
  TheShell().queue->Enqueue({song("Moon river.kar")}, QStringLiteral("Cy"));
  TheShell().queue->Enqueue({QString::fromStdString(WriteFile("broken.mid", smf::Bytes{'n', 'o', 'n', 'e'}))});
  TheShell().queue->SetSingerAway(QStringLiteral("Cy"), true);
  TheShell().queue->PlayNext();
  ASSERT_TRUE(ServeUntil([] { return MIDIPlayer_Playing(); }));
  TheShell().queueWindow->ShowInFront();
  QAbstractItemModel* model = TheShell().queueWindow->List()->model();
  // Every length read, the broken song marked.
  ASSERT_TRUE(ServeUntil([&] {
    for (int row = 0; row < model->rowCount(); ++row)
      if (model->index(row, 2).data().toString().isEmpty()) return false;
    return true;
  }));
  const std::vector<std::string> singers = {"Ann", "Bo", "", "Ann", "Cy"};
  for (int row = 0; row < model->rowCount(); ++row)
    EXPECT_EQ(model->index(row, 3).data().toString().toStdString(), singers.at(static_cast<size_t>(row))) << row;
  EXPECT_EQ(model->index(0, 1).data().toString(), "Twinkle, Twinkle, Little Star");
  EXPECT_EQ(model->index(2, 2).data().toString(), QString::fromUtf8("\u2014"));
  EXPECT_EQ(model->index(4, 4).data().toString(), "away");
  TheShell().queueWindow->Singers()->setCurrentRow(1);
  const QImage queue = TheShell().queueWindow->grab().toImage();
  EXPECT_EQ(queue.size(), TheShell().queueWindow->size() * TheShell().queueWindow->devicePixelRatio());
  EXPECT_TRUE(queue.save(ShotDir() + "/queue-window.png"));
  TheShell().queue->Clear();
}

TEST_F(ShellTest, TheLibraryWindowFindingASong) {
  const std::string folder = FileDir() + "/evening";
  mkdir(FileDir().c_str(), 0700);
  mkdir(folder.c_str(), 0700);
  for (const char* name : {"Twist and Shout", "Twilight Time", "Tennessee Waltz"}) {
    const smf::Bytes song = smf::File(0, 96)
                                .Add(smf::Track().Text(0, 3, name).Lyric(0, "la ").NoteOn(0, 0, 60, 100).NoteOff(96 * 300, 0, 60).End())
                                .ToBytes();
    WriteFile(std::string("evening/") + name + ".mid", song);
  }
  // After the start-up scan, so that this one reads the songs.
  ASSERT_TRUE(ServeUntil([] { return !TheShell().library->Scanner().Running(); }, std::chrono::seconds(60)));
  ASSERT_TRUE(TheShell().library->Db()->AddFolder(folder));
  ASSERT_TRUE(TheShell().library->Db()->AddFolder(VYR_EXAMPLES_DIR));
  ASSERT_TRUE(ServeUntil([] { return TheShell().library->Rescan(); }, std::chrono::seconds(60)));
  TheShell().libraryWindow->ShowInFront();
  ASSERT_TRUE(ServeUntil([] { return TheShell().libraryWindow->NoteText().startsWith(QStringLiteral("Scan done")); },
                         std::chrono::seconds(60)));
  QTest::keyClicks(TheShell().libraryWindow->Search(), QStringLiteral("tw"));
  ASSERT_EQ(TheShell().libraryWindow->Results()->topLevelItemCount(), 3);
  const QImage library = TheShell().libraryWindow->grab().toImage();
  EXPECT_EQ(library.size(), TheShell().libraryWindow->size() * TheShell().libraryWindow->devicePixelRatio());
  EXPECT_TRUE(library.save(ShotDir() + "/library-window.png"));
}
