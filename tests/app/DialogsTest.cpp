// The windows' controls as a user works them: the position slider, the
// karaoke window, and the About, Open and Font dialogs (answered by a timer
// that finds the modal dialog, as a user would answer it).
#include <algorithm>
#include <map>

#include <QCheckBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSlider>
#include <QTextEdit>
#include <QTest>
#include <QTimer>

#include "app/mainwindow/AboutDialog.h"
#include "app/settings/PrefsStore.h"
#include "app/mainwindow/RecentSongs.h"
#include "karaoke/CWinKar.h"
#include "karaoke/LogFontQt.h"
#include "tests/app/ShellFixture.h"

using namespace shelltest;

namespace {

// Looked up afresh at each call, so no test holds a slider pointer of its own; the cast gives null
// if the control is not a QSlider.
QSlider* Slider() { return qobject_cast<QSlider*>(gMainDialog->Control(MainControl::kSlider)); }

}  // namespace

TEST_F(ShellTest, TheSliderFollowsPlaybackUntilTheThumbIsDragged) {
  OpenSong(WriteFile("long.mid", LongSong(60)));
  int32_t pos = 0, len = 0;
  MIDIPlayer_GetPositionAndLength(&pos, &len);
  ASSERT_GT(len, 0);
  ASSERT_TRUE(ServeUntil([&] { return Slider()->maximum() == len && Slider()->value() > 0; }));

  // While the thumb is held, the updates leave it where the user put it.
  Slider()->setSliderDown(true);
  EXPECT_FALSE(gUpdateProgress);
  Slider()->setSliderPosition(len * 3 / 4);
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  EXPECT_EQ(Slider()->value(), len * 3 / 4);

  // The release moves playback there, and the updates resume.
  Slider()->setSliderDown(false);
  EXPECT_TRUE(gUpdateProgress);
  MIDIPlayer_GetPositionAndLength(&pos, &len);
  EXPECT_GE(pos, len * 3 / 4);
  EXPECT_TRUE(MIDIPlayer_Playing());
  ASSERT_TRUE(ServeUntil([&] { return Slider()->value() > len * 3 / 4; }));
}

// A click on the slider, ahead of the thumb or behind it, moves playback to
// the point clicked, not a page towards it.
TEST_F(ShellTest, AClickOnTheSliderMovesPlaybackToThePointClicked) {
  OpenSong(WriteFile("long.mid", LongSong(60)));
  int32_t pos = 0, len = 0;
  MIDIPlayer_GetPositionAndLength(&pos, &len);
  ASSERT_TRUE(ServeUntil([&] { return Slider()->maximum() == len; }));
  for (const double at : {0.75, 0.25, 0.9}) {
    SCOPED_TRACE(at);
    const QPoint point(int(Slider()->width() * at), Slider()->height() / 2);
    QTest::mouseClick(Slider(), Qt::LeftButton, Qt::NoModifier, point);
    EXPECT_TRUE(gUpdateProgress);
    MIDIPlayer_GetPositionAndLength(&pos, &len);
    // The thumb's centre goes to the click: within its half-width of the
    // point's share of the song (the song plays on meanwhile).
    EXPECT_NEAR(pos, len * at, len / 10.0);
    EXPECT_TRUE(MIDIPlayer_Playing());
  }
}

TEST_F(ShellTest, APageKeyOnTheSliderIsUndoneByTheNextUpdate) {
  OpenSong(WriteFile("long.mid", LongSong(60)));
  ASSERT_TRUE(ServeUntil([&] { return Slider()->value() > 0; }));
  Button(MainControl::kPause)->click();  // paused: the position stands still
  int32_t pos = 0, len = 0;
  MIDIPlayer_GetPositionAndLength(&pos, &len);
  ASSERT_TRUE(ServeUntil([&] { return Slider()->value() == pos; }));

  Slider()->setPageStep(len / 4);
  Slider()->triggerAction(QAbstractSlider::SliderPageStepAdd);
  EXPECT_GT(Slider()->value(), pos);
  ASSERT_TRUE(ServeUntil([&] { return Slider()->value() == pos; }));
  int32_t after = 0;
  MIDIPlayer_GetPositionAndLength(&after, &len);
  EXPECT_EQ(after, pos) << "only a click or a released drag moves playback";
}

TEST_F(ShellTest, ClosingTheKaraokeWindowHidesItAndTheKaraokeButtonShowsItAgain) {
  OpenSong((std::string(VYR_EXAMPLES_DIR) + "/demo.kar"));
  const QString lyrics = gKaraokeDialog->LyricsControl()->toPlainText();
  ASSERT_FALSE(lyrics.isEmpty());
  ASSERT_TRUE(gKaraokeDialog->isVisible());
  gKaraokeDialog->close();
  EXPECT_FALSE(gKaraokeDialog->isVisible());
  EXPECT_NE(gKaraokeDialog->LyricsControl(), nullptr);
  Button(MainControl::kKaraoke)->click();
  EXPECT_TRUE(gKaraokeDialog->isVisible());
  EXPECT_EQ(gKaraokeDialog->LyricsControl()->toPlainText(), lyrics);
}

TEST_F(ShellTest, TheKaraokeButtonBringsTheWindowForwardFromBehindOrMinimised) {
  for (const bool minimised : {false, true}) {
    SCOPED_TRACE(minimised ? "minimised" : "behind the main window");
    if (minimised) gKaraokeDialog->showMinimized();
    // The main window is made active in both rounds, so that the karaoke window's becoming active
    // can only be the button's doing.
    gMainDialog->activateWindow();
    ASSERT_TRUE(ServeUntil([] { return QApplication::activeWindow() == gMainDialog; }));
    Button(MainControl::kKaraoke)->click();
    // Activation arrives through the event loop, hence the wait rather than an immediate check.
    EXPECT_TRUE(ServeUntil([] { return QApplication::activeWindow() == gKaraokeDialog; }));
    EXPECT_TRUE(gKaraokeDialog->isVisible());
    EXPECT_FALSE(gKaraokeDialog->isMinimized());
  }
}

TEST_F(ShellTest, TheLyricsControlFillsTheKaraokeWindowAtEverySize) {
  for (const QSize size : {QSize(300, 200), QSize(640, 480), QSize(120, 90)}) {
    gKaraokeDialog->resize(size);
    // Lets the resize reach the window before the control's geometry is read.
    QCoreApplication::processEvents();
    // The geometry is relative to the window, so filling it means starting at 0,0 with the very
    // size of the window.
    EXPECT_EQ(gKaraokeDialog->LyricsControl()->geometry(), QRect(QPoint(0, 0), size));
  }
}

TEST_F(ShellTest, TheAboutBoxShowsTheTitleAndDescriptionAndClosesWithResultZero) {
  QString title, line107, line112;
  // Starts at a value other than the expected 0, so a dialog that never finished would show.
  int result = -1;
  AnswerModal<QDialog>([&](QDialog* about) {
    title = about->windowTitle();
    line107 = about->findChild<QLabel*>(QStringLiteral("ctl%1").arg(AboutControl::kTitleLine))->text();
    line112 = about->findChild<QLabel*>(QStringLiteral("ctl%1").arg(AboutControl::kDescriptionLine))->text();
    // Connected before close(), which ends the dialog as a rejection and emits finished with 0
    // while the click below is still waiting.
    QObject::connect(about, &QDialog::finished, [&](int r) { result = r; });
    about->close();
  });
  Button(MainControl::kAbout)->click();
  EXPECT_EQ(title, "About VYR");
  EXPECT_EQ(line107, "Tovel's MIDI Player Lite for Win95/NT");
  EXPECT_EQ(line112, "MIDI and Karaoke Player");
  EXPECT_EQ(result, 0);
}

// MIDI and karaoke files (and playlists) under any of their names and in any
// case, or all files; one file is chosen and opened.
TEST_F(ShellTest, TheOpenDialogListsMidiAndKaraokeFilesInAnyCaseOrAllFiles) {
  const std::string dir = FileDir() + "/choices";
  mkdir(FileDir().c_str(), 0700);
  mkdir(dir.c_str(), 0700);
  for (const char* name : {"SONG.MID", "b.Midi", "c.kar", "d.RMI", "notes.txt"})
    WriteFile(std::string("choices/") + name, LongSong(60));
  const std::string chosen = dir + "/c.kar";
  OpenSong((dir + "/SONG.MID"));  // the dialog starts in the last song's folder

  QStringList filters;
  std::map<QString, QStringList> listed;
  AnswerModal<QFileDialog>([&](QFileDialog* dialog) {
    filters = dialog->nameFilters();
    auto* model = dialog->findChild<QFileSystemModel*>();
    if (!model) {
      dialog->reject();
      return;
    }
    for (const QString& filter : filters) {
      dialog->selectNameFilter(filter);
      QStringList& names = listed[filter];
      ServeUntil([&] {
        const QModelIndex folder = model->index(QString::fromStdString(dir));
        names.clear();
        for (int row = 0; row < model->rowCount(folder); ++row) names << model->index(row, 0, folder).data().toString();
        names.sort();
        return names.size() >= (filter.startsWith("All") ? 5 : 4);
      });
    }
    // Typed into the name field, which has the focus by now.
    if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) name->setText("c.kar");
    QMetaObject::invokeMethod(dialog, "accept");  // as the Open button does
    if (dialog->isVisible()) dialog->reject();    // a failure, not a hang
  });
  Button(MainControl::kOpen)->click();
  EXPECT_EQ(filters, QStringList({"MIDI and karaoke files, playlists (*.mid *.midi *.kar *.rmi *.m3u *.m3u8)",
                                  "All files (*)"}));
  EXPECT_EQ(listed[filters.value(0)], QStringList({"SONG.MID", "b.Midi", "c.kar", "d.RMI"}));
  EXPECT_EQ(listed[filters.value(1)], QStringList({"SONG.MID", "b.Midi", "c.kar", "d.RMI", "notes.txt"}));
  // Read off this thread, then played.
  EXPECT_TRUE(ServeUntil([&] { return Line() == chosen && MIDIPlayer_Playing(); })) << Line();
}

// Run with no song loaded, so that a song, a changed line or a message could only come from the
// cancelled dialog.
TEST_F(ShellTest, CancellingTheOpenDialogChangesNothing) {
  AnswerModal<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
  Button(MainControl::kOpen)->click();
  EXPECT_EQ(MIDIPlayer_GetSong(), nullptr);
  EXPECT_EQ(Line(), "(Using std Win32 Midi)");
  EXPECT_TRUE(mMessages.empty());
}

TEST_F(ShellTest, TheFontDialogShowsItsSampleButNoEffects) {
  int sampleHeight = 0, sampleTextHeight = 0;
  // Starts true so that the test fails if the answer never runs; the answer clears it and then
  // sets it again for any box that shows.
  bool effectsShown = true;
  AnswerModal<QFontDialog>([&](QFontDialog* dialog) {
    // Found by the object name Qt gives the sample line inside its own font dialog.
    const auto* sample = dialog->findChild<QLineEdit*>("qt_fontDialog_sampleEdit");
    ASSERT_NE(sample, nullptr);
    sampleHeight = sample->height();
    sampleTextHeight = sample->fontMetrics().height();
    effectsShown = false;
    // isVisibleTo also counts a box as hidden when a group around it, inside the dialog, is
    // hidden.
    for (QCheckBox* box : dialog->findChildren<QCheckBox*>()) effectsShown |= box->isVisibleTo(dialog);
    dialog->reject();
  });
  Button(MainControl::kFont)->click();
  EXPECT_FALSE(effectsShown);
  EXPECT_GE(sampleHeight, sampleTextHeight) << "the sample line is cut";
}

TEST_F(ShellTest, AConfirmedFontIsShownAndStoredAtOnce) {
  QFont selected;
  AnswerModal<QFontDialog>([&](QFontDialog* dialog) {
    QFont larger = dialog->currentFont();
    larger.setPointSize(20);
    dialog->setCurrentFont(larger);
    QMetaObject::invokeMethod(dialog, "accept");  // as its OK button does
    // Read after the accept, since only confirming turns the current font into the selected one.
    selected = dialog->selectedFont();
  });
  Button(MainControl::kFont)->click();
  ASSERT_EQ(selected.pointSize(), 20);
  // The stored height is in pixels, so the expected value must be worked out at the resolution of
  // the control that shows the lyrics.
  const int dpi = gKaraokeDialog->LyricsControl()->logicalDpiY();
  const LOGFONTA expected = LogFontFromFont(selected, dpi);
  const LOGFONTA& kept = gKarDisplay->GetFont();
  EXPECT_EQ(kept.lfHeight, expected.lfHeight);
  EXPECT_EQ(kept.lfWeight, expected.lfWeight);
  EXPECT_STREQ(kept.lfFaceName, expected.lfFaceName);
  // The record holds a negative height, whose size is the font's pixel size: -27 would show as 27
  // pixels.
  EXPECT_EQ(gKaraokeDialog->LyricsControl()->font().pixelSize(), -expected.lfHeight);
  // Stored without waiting for the exit.
  gVYRPrefs = ZeroVYRPrefs();
  // The record in memory was cleared just above, so the values checked next can only have come
  // from the store.
  LoadVYRPrefs();
  EXPECT_EQ(gVYRPrefs.version, 2);
  EXPECT_EQ(gVYRPrefs.karFont.lfHeight, expected.lfHeight);
  EXPECT_EQ(gVYRPrefs.karPlac.length, 44u);

  // The next time, the dialog starts from that font; cancel changes nothing.
  QFont offered;
  AnswerModal<QFontDialog>([&](QFontDialog* dialog) {
    offered = dialog->currentFont();
    dialog->reject();
  });
  Button(MainControl::kFont)->click();
  EXPECT_EQ(offered.family(), selected.family());
  // Whole pixels are kept, so the points come back slightly off: at 96 dpi, 20 points are 26.67
  // pixels, and 27 pixels are 20.25 points.
  EXPECT_NEAR(offered.pointSizeF(), 20, 1);
  EXPECT_EQ(gKarDisplay->GetFont().lfHeight, expected.lfHeight);
}

TEST_F(ShellTest, ElapsedAndTotalTimeStandBesideTheSlider) {
  auto* elapsed = qobject_cast<QLabel*>(gMainDialog->findChild<QLabel*>("elapsed"));
  auto* total = qobject_cast<QLabel*>(gMainDialog->findChild<QLabel*>("total"));
  ASSERT_TRUE(elapsed && total);
  EXPECT_TRUE(total->text().isEmpty());
  OpenSong(WriteFile("long.mid", LongSong(60)));  // forty half-second beats
  EXPECT_TRUE(ServeUntil([&] { return total->text() == "0:20"; })) << total->text().toStdString();
  EXPECT_TRUE(elapsed->text().startsWith("0:0")) << elapsed->text().toStdString();
  EXPECT_LT(elapsed->geometry().right(), Slider()->geometry().left());
  EXPECT_GT(total->geometry().left(), Slider()->geometry().right());

  // Stopped, the song is still there: its start and length stay shown.
  Button(MainControl::kStop)->click();
  EXPECT_TRUE(ServeUntil([&] { return elapsed->text() == "0:00" && total->text() == "0:20"; }))
 << elapsed->text().toStdString() << " / " << total->text().toStdString();
}

// The time played moves on as the song crosses each whole second, also in a
// song so long that the slider's thumb moves a pixel only every few seconds.
TEST_F(ShellTest, TheTimePlayedMovesOnEachSecondOfTheSong) {
  auto* elapsed = gMainDialog->findChild<QLabel*>("elapsed");
  ASSERT_TRUE(elapsed);
  // Twenty minutes of one held note.
  OpenSong(WriteFile("twenty.mid", smf::File(0, 96)
                                       .Add(smf::Track().Tempo(0, 500000).NoteOn(0, 0, 60, 100).NoteOff(96 * 2400, 0, 60).End())
                                       .ToBytes()));
  std::vector<std::string> shown;
  bool ahead = false;
  EXPECT_TRUE(ServeUntil(
      [&] {
        const std::string text = elapsed->text().toStdString();
        if (text.size() != 4 || (!shown.empty() && shown.back() == text)) return false;
        shown.push_back(text);
        // Read after the label: the song can only be further on.
        if (gSession->SongTimeNowUs() / 1'000'000 < std::stoi(text.substr(2))) ahead = true;
        return text == "0:04";
      },
      std::chrono::seconds(60)));
  EXPECT_EQ(shown, (std::vector<std::string>{"0:00", "0:01", "0:02", "0:03", "0:04"}));
  EXPECT_FALSE(ahead) << "the time shown was ahead of the song";
}

TEST_F(ShellTest, AfterTheSongsEndTheTimesShowItsStartAndLength) {
  auto* elapsed = qobject_cast<QLabel*>(gMainDialog->findChild<QLabel*>("elapsed"));
  auto* total = qobject_cast<QLabel*>(gMainDialog->findChild<QLabel*>("total"));
  // Four half-second beats.
  OpenSong(WriteFile("short.mid", smf::File(0, 96)
                                      .Add(smf::Track().Tempo(0, 500000).NoteOn(0, 0, 60, 100).NoteOff(384, 0, 60).End())
                                      .ToBytes()));
  ASSERT_TRUE(ServeUntil([] { return !MIDIPlayer_Playing(); }));
  EXPECT_TRUE(ServeUntil([&] { return elapsed->text() == "0:00" && total->text() == "0:02"; }))
      << elapsed->text().toStdString() << " / " << total->text().toStdString();
}

TEST_F(ShellTest, ASongOfYearsShowsItsLengthInHoursAndPlays) {
  // 44 bytes: tempo FFFFFF at division 1, a note, then a delta of 0x0FFFFFFF
  // quarter notes: 4.5 x 10^15 us, 2.16 s past 49:02, a length rounded up.
  const smf::Bytes years = smf::File(0, 1)
                               .Add(smf::Track().Tempo(0, 0xFFFFFF).NoteOn(0, 0, 60, 100).NoteOff(0x0FFFFFFF, 0, 60).End())
                               .ToBytes();
  auto* total = qobject_cast<QLabel*>(gMainDialog->findChild<QLabel*>("total"));
  ASSERT_TRUE(total);
  OpenSong(WriteFile("years.mid", years));
  EXPECT_TRUE(ServeUntil([&] { return total->text() == "1250999:49:03"; })) << total->text().toStdString();
  EXPECT_TRUE(MIDIPlayer_Playing());
}

TEST_F(ShellTest, RecentSongsAreRememberedAndTheOpenDialogStartsInTheLastFolder) {
  const std::string first = WriteFile("first.mid", LongSong(60));
  const std::string second = WriteFile("second.mid", LongSong(72));
  OpenSong(first);
  OpenSong(second);
  OpenSong(first);
  EXPECT_EQ(RecentSongs(), QStringList({QString::fromStdString(first), QString::fromStdString(second)}));

  QString startedIn;
  AnswerModal<QFileDialog>([&](QFileDialog* dialog) {
    startedIn = dialog->directory().absolutePath();
    dialog->reject();
  });
  Button(MainControl::kOpen)->click();
  EXPECT_EQ(startedIn.toStdString(), FileDir());

  // The Open button's menu (right click) offers them below the queue's items
  // (and above the window's own entries), the latest first, and opens one.
  emit Button(MainControl::kOpen)->customContextMenuRequested(QPoint(1, 1));
  QMenu* menu = Button(MainControl::kOpen)->findChild<QMenu*>();
  ASSERT_TRUE(menu);
  QList<QAction*> items = menu->actions();
  const auto isSeparator = [](QAction* a) { return a->isSeparator(); };
  const auto recentStart = std::find_if(items.begin(), items.end(), isSeparator);
  ASSERT_NE(recentStart, items.end());
  const auto recentEnd = std::find_if(recentStart + 1, items.end(), isSeparator);
  items = QList<QAction*>(recentStart + 1, recentEnd);
  ASSERT_EQ(items.size(), 2);
  EXPECT_EQ(items[0]->text(), "first.mid");
  EXPECT_EQ(items[1]->text(), "second.mid");
  items[1]->trigger();
  EXPECT_TRUE(ServeUntil([&] { return Line() == second; })) << Line();
  EXPECT_EQ(RecentSongs().first().toStdString(), second);
  menu->close();
}
