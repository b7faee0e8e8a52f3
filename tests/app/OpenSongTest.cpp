// Opening songs through the shell as a user does, on the queue's road (one
// song given at once, as the Open dialog and the command line give it):
// buttons, drops, a second song, and files that cannot be played.
#include <QDropEvent>
#include <QMimeData>
#include <QSlider>
#include <QTextEdit>
#include <QUrl>

#include "app/queue/QueuePlayer.h"
#include "app/mainwindow/RecentSongs.h"
#include "tests/app/ShellFixture.h"

using namespace shelltest;

namespace {

// Drives the running shell through its buttons, slider, drops and StartWithFile, then compares
// what the player, the dialogs, the recording device and the collected messages show. Buttons
// takes a snapshot of the transport buttons for ExpectButtons to compare, while Struck and
// Released judge single keys from the messages the device has recorded. Effects that may arrive
// later, such as notes or a song's own end, are awaited with ServeUntil before they are checked.
// The dialogs, the player and the queue are shared global state, so a test that needs an empty
// queue or message list clears it first.
struct ButtonState {
  bool play, stop, pause;
  std::string pauseText;
};

ButtonState Buttons() {
  auto button = [](int id) { return qobject_cast<QPushButton*>(gMainDialog->Control(id)); };
  return {button(MainControl::kPlay)->isEnabled(), button(MainControl::kStop)->isEnabled(),
          button(MainControl::kPause)->isEnabled(), button(MainControl::kPause)->text().toStdString()};
}

// Goes on after a mismatch, so one call can report several wrong values. Failures are reported at
// these lines and not at the caller's.
void ExpectButtons(bool play, bool stop, bool pause, const char* pauseText) {
  const ButtonState b = Buttons();
  EXPECT_EQ(b.play, play);
  EXPECT_EQ(b.stop, stop);
  EXPECT_EQ(b.pause, pause);
  EXPECT_EQ(b.pauseText, pauseText);
}

std::string DemoKar() { return std::string(VYR_EXAMPLES_DIR) + "/demo.kar"; }

// Whether a note-off (or a note-on of velocity 0) for key came after its last note-on.
bool Released(const RecordingDevice& device, uint8_t key) {
  // A key that was never struck counts as released, so a caller must first make sure that it was
  // struck.
  bool sounding = false;
  for (const auto& m : device.Messages()) {
    if (m.size() != 3 || m[1] != key) continue;
    // The mask drops the channel: 0x93 & 0xF0 is 0x90. The same key on two channels is therefore
    // followed as one.
    if ((m[0] & 0xF0) == 0x90) sounding = m[2] != 0;
    if ((m[0] & 0xF0) == 0x80) sounding = false;
  }
  return !sounding;
}

// Looks through everything recorded so far, so it stays true after the note has ended. A note-on
// of velocity 0 is a release and does not count.
bool Struck(const RecordingDevice& device, uint8_t key) {
  for (const auto& m : device.Messages())
    if (m.size() == 3 && (m[0] & 0xF0) == 0x90 && m[1] == key && m[2] != 0) return true;
  return false;
}

// Sends the two events straight to the widget, with no drag by the window system. The events only
// point to data, which lives until this function returns; a handler that defers its work must copy
// the addresses.
void Drop(QWidget* target, const QList<QUrl>& urls) {
  QMimeData data;
  data.setUrls(urls);
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &enter);
  // Leaves Drop but not the calling test, which runs on without a drop having been sent.
  ASSERT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &drop);
}

}  // namespace

TEST_F(ShellTest, BeforeAnySongTheTransportIsDisabledAndTheLineNamesTheOutput) {
  ExpectButtons(false, false, false, "Pause");
  EXPECT_EQ(Line(), "(Using std Win32 Midi)");
  EXPECT_EQ(MIDIPlayer_GetSong(), nullptr);
}

TEST_F(ShellTest, ButtonsFollowPlayPauseContinueAndStop) {
  OpenSong(WriteFile("long.mid", LongSong(60)));
  ExpectButtons(false, true, true, "Pause");

  Button(MainControl::kPause)->click();
  EXPECT_TRUE(MIDIPlayer_Paused());
  ExpectButtons(false, true, true, "Continue");

  Button(MainControl::kPause)->click();
  EXPECT_FALSE(MIDIPlayer_Paused());
  ExpectButtons(false, true, true, "Pause");

  Button(MainControl::kStop)->click();
  EXPECT_FALSE(MIDIPlayer_Playing());
  ExpectButtons(true, false, false, "Pause");

  Button(MainControl::kPlay)->click();
  EXPECT_TRUE(MIDIPlayer_Playing());
  ExpectButtons(false, true, true, "Pause");
  EXPECT_TRUE(mMessages.empty());
}

TEST_F(ShellTest, ButtonsFollowASeekWhilePausedAndTheSongsOwnEnd) {
  OpenSong(WriteFile("long.mid", LongSong(60)));
  Button(MainControl::kPause)->click();
  ExpectButtons(false, true, true, "Continue");
  // The user drags the thumb while paused: the song stays paused there.
  auto* slider = qobject_cast<QSlider*>(gMainDialog->Control(MainControl::kSlider));
  const int middle = slider->maximum() / 2;
  slider->setSliderDown(true);
  slider->setSliderPosition(middle);
  slider->setSliderDown(false);
  ASSERT_TRUE(MIDIPlayer_Paused());
  int32_t pos = 0, length = 0;
  MIDIPlayer_GetPositionAndLength(&pos, &length);
  EXPECT_EQ(pos, middle);
  ExpectButtons(false, true, true, "Continue");
  Button(MainControl::kPause)->click();
  EXPECT_TRUE(ServeUntil([] { return Buttons().pauseText == "Pause"; }));
  ExpectButtons(false, true, true, "Pause");

  // A song of a few notes ends by itself, stopped by the background thread.
  OpenSong(WriteFile("short.mid", smf::File(0, 96)
                                      .Add(smf::Track().NoteOn(0, 0, 60, 100).NoteOff(24, 0, 60).End())
                                      .ToBytes()));
  EXPECT_TRUE(ServeUntil([] { return !MIDIPlayer_Playing() && Buttons().play; }));
  ExpectButtons(true, false, false, "Pause");
}

TEST_F(ShellTest, AKaraokeFileShowsItsPathAndLyricsAndPlays) {
  OpenSong(DemoKar());
  EXPECT_EQ(Line(), DemoKar());
  EXPECT_EQ(gMainDialog->windowTitle(), QString::fromUtf8("Twinkle, Twinkle, Little Star \u2014 Tovel's MIDI Player"));
  EXPECT_TRUE(MIDIPlayer_Playing());
  // The titles of a format-1 song come first; the sung words follow.
  const QString shown = gKaraokeDialog->LyricsControl()->toPlainText();
  EXPECT_TRUE(shown.contains("Twinkle, Twinkle, Little Star")) << shown.toStdString();
  ASSERT_TRUE(ServeUntil([&] { return Struck(*mDevice, 60); })) << "no melody note reached the device";
  EXPECT_TRUE(mMessages.empty());
}

TEST_F(ShellTest, ASecondFileStopsAndReplacesTheFirst) {
  const std::string first = WriteFile("first.mid", LongSong(60));
  const std::string second = WriteFile("second.mid", LongSong(72));
  OpenSong(first);
  IndSong* firstSong = MIDIPlayer_GetSong();
  ASSERT_TRUE(ServeUntil([&] { return Struck(*mDevice, 60); }));

  OpenSong(second);
  EXPECT_NE(MIDIPlayer_GetSong(), firstSong);
  EXPECT_EQ(Line(), second);
  EXPECT_TRUE(Released(*mDevice, 60)) << "the first song's note still sounds";
  EXPECT_TRUE(MIDIPlayer_Playing());
  int32_t pos = -1, len = 0;
  MIDIPlayer_GetPositionAndLength(&pos, &len);
  EXPECT_LT(pos, len / 2) << "the second song starts from its beginning";
  ASSERT_TRUE(ServeUntil([&] { return Struck(*mDevice, 72); }));
  ExpectButtons(false, true, true, "Pause");
}

TEST_F(ShellTest, OpeningTheSameFileTwiceBuildsAFreshSong) {
  const std::string path = WriteFile("again.mid", LongSong(60));
  OpenSong(path);
  IndSong* first = MIDIPlayer_GetSong();
  OpenSong(path);
  EXPECT_NE(MIDIPlayer_GetSong(), nullptr);
  EXPECT_NE(MIDIPlayer_GetSong(), first);
  EXPECT_TRUE(MIDIPlayer_Playing());
}

// Several files dropped join the queue: the song playing plays on; with
// nothing playing, the first of them starts.
TEST_F(ShellTest, DroppingSeveralFilesQueuesThem) {
  const std::string first = WriteFile("drop1.mid", LongSong(60));
  const std::string second = WriteFile("drop2.mid", LongSong(72));
  const QList<QUrl> both = {QUrl::fromLocalFile(QString::fromStdString(first)),
                            QUrl::fromLocalFile(QString::fromStdString(second))};
  for (QWidget* target : {static_cast<QWidget*>(gMainDialog), static_cast<QWidget*>(gKaraokeDialog)}) {
    SCOPED_TRACE(target->windowTitle().toStdString());
    TheShell().queue->Clear();
    OpenSong(second);  // the queue's first song, playing
    Drop(target, both);
    const playlist::SongQueue& queue = TheShell().queue->Queue();
    EXPECT_TRUE(ServeUntil([&] { return queue.Size() == 3; }));
    EXPECT_EQ(queue.At(1).path, first);
    EXPECT_EQ(queue.At(2).path, second);
    EXPECT_EQ(queue.Current(), 0u);
    EXPECT_EQ(Line(), second);
    EXPECT_TRUE(MIDIPlayer_Playing());

    TheShell().queue->Clear();
    MIDIPlayer_StopPlay();
    Drop(target, both);
    EXPECT_TRUE(ServeUntil([&] { return Line() == first && MIDIPlayer_Playing(); })) << Line();
    EXPECT_EQ(TheShell().queue->Queue().Current(), 0u);
  }
  TheShell().queue->Clear();
}

// Web addresses in a drop are left out: a drop of nothing else opens nothing.
TEST_F(ShellTest, ADropOpensOnlyItsLocalFiles) {
  const std::string path = WriteFile("drop.mid", LongSong(60));
  Drop(gMainDialog, {QUrl("https://example.org/song.mid")});
  QCoreApplication::processEvents();
  EXPECT_EQ(MIDIPlayer_GetSong(), nullptr);
  EXPECT_EQ(Line(), "(Using std Win32 Midi)");
  EXPECT_TRUE(TheShell().queue->Queue().Empty());

  Drop(gMainDialog, {QUrl("https://example.org/song.mid"), QUrl::fromLocalFile(QString::fromStdString(path))});
  EXPECT_TRUE(ServeUntil([&] { return Line() == path && MIDIPlayer_Playing(); })) << Line();
  EXPECT_EQ(TheShell().queue->Queue().Size(), 1u);
  TheShell().queue->Clear();
}

// A file that cannot be played, for whatever reason, leaves the playing song
// alone: still playing, its title, path and the recent songs as they were.
// Each is told to the user, naming the file and the reason.
TEST_F(ShellTest, AFileThatCannotBePlayedIsToldAndTheSongPlaysOn) {
  const std::string playing = WriteFile("playing.mid", LongSong(60));
  const std::string notMidi = WriteFile("notes.txt", smf::Bytes{'h', 'e', 'l', 'l', 'o', '\n'});
  const std::string noDivision = WriteFile(
      "division0.mid", smf::File(0, 0).Add(smf::Track().NoteOn(0, 0, 60, 100).NoteOff(96, 0, 60).End()).ToBytes());
  const std::string longPath = FileDir() + "/" + std::string(300, 'x') + ".mid";
  struct Case {
    std::string path;
    const char* reason;
  };
  const Case cases[] = {
      {notMidi, "is not a MIDI file"},
      {noDivision, "cannot be played"},
      {FileDir() + "/missing.mid", "No such file or directory"},
      {FileDir(), "Is a directory"},
      {"\"" + playing + "\"", "No such file or directory"},  // quotation marks are kept
      {longPath, "File name too long"},  // a name over the system's 255 bytes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    OpenSong(playing);
    IndSong* old = MIDIPlayer_GetSong();
    const QString title = gMainDialog->windowTitle();
    const QStringList recent = RecentSongs();
    mMessages.clear();

    OpenSong(c.path);
    ASSERT_EQ(mMessages.size(), 1u);
    EXPECT_TRUE(mMessages[0].text.contains(QString::fromStdString(c.path))) << mMessages[0].text.toStdString();
    EXPECT_TRUE(mMessages[0].text.contains(c.reason)) << mMessages[0].text.toStdString();
    EXPECT_EQ(MIDIPlayer_GetSong(), old);
    EXPECT_EQ(Line(), playing);
    EXPECT_EQ(gMainDialog->windowTitle(), title);
    EXPECT_EQ(RecentSongs(), recent);
    EXPECT_TRUE(MIDIPlayer_Playing());
    ExpectButtons(false, true, true, "Pause");
  }
}

// What the system can open plays, however long its path; what is no regular
// file is refused at once (a named pipe with no writer would block); a file
// that opens but cannot be built is told in words. None replaces the song.
TEST_F(ShellTest, PathsOpenAsTheSystemOpensThemAndRefusalsAreWorded) {
  const std::string playing = WriteFile("playing.mid", LongSong(60));
  const std::string deep = FileDir() + "/" + std::string(200, 'd');
  mkdir(deep.c_str(), 0700);
  const std::string longName = deep.substr(FileDir().size() + 1) + "/" + std::string(300 - deep.size() - 5, 's') + ".mid";
  const std::string longPath = WriteFile(longName, LongSong(72));
  ASSERT_EQ(longPath.size(), 300u);
  OpenSong(longPath);
  EXPECT_TRUE(mMessages.empty()) << mMessages[0].text.toStdString();
  EXPECT_EQ(Line(), longPath);
  EXPECT_TRUE(MIDIPlayer_Playing());

  const std::string fifo = FileDir() + "/pipe.mid";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string noStatus = WriteFile("nostatus.mid", smf::Bytes{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96,
                                                                    'M', 'T', 'r', 'k', 0, 0, 0, 3, 0x00, 0x3C, 0x40});
  struct Case {
    std::string path;
    const char* reason;
  };
  const Case cases[] = {
      {fifo, "it is a named pipe, not a file"},
      {"/dev/zero", "it is a device, not a file"},
      {noStatus, "a track starts with running status, so its first event has no status byte"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    OpenSong(playing);
    IndSong* old = MIDIPlayer_GetSong();
    mMessages.clear();
    OpenSong(c.path);
    ASSERT_EQ(mMessages.size(), 1u);
    EXPECT_EQ(mMessages[0].text.toStdString(), "\"" + c.path + "\" cannot be opened: " + c.reason + ".");
    EXPECT_EQ(MIDIPlayer_GetSong(), old);
    EXPECT_EQ(Line(), playing);
  }
  unlink(fifo.c_str());
}

TEST_F(ShellTest, AFileWithoutPermissionKeepsTheSongPlaying) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads any file";
  const std::string playing = WriteFile("playing.mid", LongSong(60));
  const std::string locked = WriteFile("locked.mid", LongSong(72));
  chmod(locked.c_str(), 0);
  OpenSong(playing);
  OpenSong(locked);
  ASSERT_EQ(mMessages.size(), 1u);
  EXPECT_TRUE(mMessages[0].text.contains("Permission denied"));
  EXPECT_EQ(Line(), playing);
}
