// The singer's controls in the shell, offscreen: the keys in each window, the
// row under the slider, the Channels window, the full-screen karaoke window,
// and their settings kept beside the preferences record.
#include <QCheckBox>
#include <QLabel>
#include <QSettings>
#include <QShortcut>
#include <QSlider>
#include <QTest>
#include <QTextEdit>

#include "app/ChannelsWindow.h"
#include "app/DialogUnits.h"
#include "app/karaokewindow/KaraokeFullScreen.h"
#include "tests/app/KeyPress.h"
#include "tests/app/ShellFixture.h"

using namespace shelltest;

namespace {
// Five seconds are ten quarters of half a second each, so 10 * 96 = 960 ticks.
constexpr int kTicksPer5s = 960;  // LongSong: 96 ticks per quarter, 500000 us per quarter

// The engine's position in ticks; the call hands back the length as well, which is dropped here.
int32_t Position() {
  int32_t pos = 0, len = 0;
  MIDIPlayer_GetPositionAndLength(&pos, &len);
  return pos;
}

// Gives null when no descendant has both that type and that object name. Most callers use the
// result at once, so the object names are part of what these tests depend on.
template <typename T>
T* Find(QWidget* in, const QString& name) {
  return in->findChild<T*>(name);
}

QString RowText(const char* name) { return Find<QLabel>(gMainDialog, QString::fromLatin1(name))->text(); }

/// A song on channels 0 (a named flute), 3 (unnamed, no program) and 9 (drums), notes held a while.
smf::Bytes ThreeChannelSong() {
  // Each note is held for 96 * 40 ticks, that is 40 quarters, or 20 s at the default tempo of a
  // MIDI file that sets none. That leaves time to see a light go out because of a mute or a solo
  // and not because the note ended.
  return smf::File(1, 96)
      .Add(smf::Track().Text(0, 0x03, "Melody").Program(0, 0, 73).NoteOn(0, 0, 72, 90).NoteOff(96 * 40, 0, 72).End())
      .Add(smf::Track().NoteOn(0, 3, 48, 90).NoteOff(96 * 40, 3, 48).End())
      .Add(smf::Track().Text(0, 0x03, "Kit").NoteOn(0, 9, 36, 90).NoteOff(96 * 40, 9, 36).End())
      .ToBytes();
}

// A QSettings cannot be copied; this return works because C++17 builds the object directly in the
// caller. Each call opens the store anew.
QSettings Store() { return QSettings(QSettings::NativeFormat, QSettings::UserScope, "TovelsMidiPlayer"); }
}  // namespace

TEST_F(ShellTest, EachKeyDrivesTheEngineFromEachWindow) {
  OpenSong(WriteFile("long.mid", LongSong(60)));
  for (QWidget* window : {static_cast<QWidget*>(gMainDialog), static_cast<QWidget*>(gKaraokeDialog),
                          static_cast<QWidget*>(TheShell().channels)}) {
    SCOPED_TRACE(window->windowTitle().toStdString());
    window->show();
    // Opening the song may have started it already, so it is stopped here to make the first Space
    // a start and not a pause.
    MIDIPlayer_StopPlay();
    Press(window, Qt::Key_Space);
    EXPECT_TRUE(MIDIPlayer_Playing() && !MIDIPlayer_Paused()) << "Space plays";
    Press(window, Qt::Key_Space);
    EXPECT_TRUE(MIDIPlayer_Paused()) << "Space pauses";
    Press(window, Qt::Key_Space);
    EXPECT_TRUE(MIDIPlayer_Playing() && !MIDIPlayer_Paused()) << "Space continues";
    EXPECT_FALSE(Button(MainControl::kPlay)->isEnabled()) << "the buttons follow";

    Press(window, Qt::Key_Right);
    // At least, not exactly: the song plays on while the keys are pressed, so the position is the
    // jump plus whatever has been played.
    EXPECT_GE(Position(), kTicksPer5s) << "Right: 5 s on";
    Press(window, Qt::Key_Left);
    // Holds as long as less than 5 s of the song has been played since Space started it, because
    // the jump back only cancels the jump forward.
    EXPECT_LT(Position(), kTicksPer5s) << "Left: 5 s back";
    Press(window, Qt::Key_Right);
    Press(window, Qt::Key_Home);
    EXPECT_LT(Position(), kTicksPer5s) << "Home: the start";

    struct Step {
      Qt::Key key;
      int16_t key0, tempo0;  // what it leaves
    };
    // Key and tempo are engine state and carry over from one window to the next: the steps below
    // end at +1 and 95 %, so every window needs this reset before its first step.
    MIDIPlayer_SetKey(0);
    MIDIPlayer_SetTempoScale(100);
    // The steps build on each other, so their order matters: the key goes 0, 1, 2, 1 and then
    // rests, while the tempo goes 100, 105, 100, 95. Plus and Equal both raise the key.
    for (const Step& s : {Step{Qt::Key_Plus, 1, 100}, Step{Qt::Key_Equal, 2, 100}, Step{Qt::Key_Minus, 1, 100},
                          Step{Qt::Key_BracketRight, 1, 105}, Step{Qt::Key_BracketLeft, 1, 100},
                          Step{Qt::Key_BracketLeft, 1, 95}}) {
      Press(window, s.key);
      EXPECT_EQ(MIDIPlayer_GetKey(), s.key0) << QKeySequence(s.key).toString().toStdString();
      EXPECT_EQ(MIDIPlayer_GetTempoScale(), s.tempo0) << QKeySequence(s.key).toString().toStdString();
    }
    // The engine has the new values at once, but the labels may need events to be served first, so
    // this waits where the checks above do not.
    EXPECT_TRUE(ServeUntil([] { return RowText("keyValue") == "+1" && RowText("tempoValue") == "95 %"; }))
        << "the row follows the keys";

    // Hidden first, so that its being visible afterwards can only come from K. When the karaoke
    // window is itself the one under test, it can take no key while hidden, and the main window
    // gets the K instead.
    gKaraokeDialog->hide();
    Press(window == gKaraokeDialog ? static_cast<QWidget*>(gMainDialog) : window, Qt::Key_K);
    EXPECT_TRUE(gKaraokeDialog->isVisible()) << "K shows the karaoke window";

    Press(window, Qt::Key_S);
    EXPECT_FALSE(MIDIPlayer_Playing()) << "S stops";
    // Started through the engine, since S has just stopped the song and Escape needs something to
    // stop.
    MIDIPlayer_StartPlay();
    Press(window, Qt::Key_Escape);
    EXPECT_FALSE(MIDIPlayer_Playing()) << "Escape stops";
  }
  bool opens = false;
  // Looks only for the binding among the main window's shortcuts; the key is not pressed.
  for (QShortcut* s : gMainDialog->findChildren<QShortcut*>())
    opens |= s->key() == QKeySequence(Qt::CTRL | Qt::Key_O);
  EXPECT_TRUE(opens) << "Ctrl+O is bound";
  EXPECT_NE(Button(MainControl::kPlay)->toolTip().indexOf("Space"), -1);
  EXPECT_NE(Button(MainControl::kStop)->toolTip().indexOf("Esc"), -1);
  EXPECT_NE(Button(MainControl::kOpen)->toolTip().indexOf("Ctrl+O"), -1);
  EXPECT_NE(Find<QWidget>(gMainDialog, "tempoUp")->toolTip().indexOf("]"), -1);
}

TEST_F(ShellTest, TheRowUnderTheSliderStepsAndResetsKeyAndTempo) {
  const DialogBaseUnits units = BaseUnitsOf(DialogFont());
  QWidget* row = Find<QWidget>(gMainDialog, "controlsRow");
  ASSERT_NE(row, nullptr);
  // The row's place is given in dialog units and converted with the dialog font, so the check does
  // not depend on the pixel size of that font.
  EXPECT_EQ(row->geometry(), DluToPixels(units, 0, 72, 219, 20));
  OpenSong(WriteFile("long.mid", LongSong(60)));
  EXPECT_EQ(RowText("keyValue"), "0");
  EXPECT_EQ(RowText("tempoValue"), "100 %");
  struct Click {
    const char* button;
    int times;
    int16_t key, tempo;
    const char* keyText;
    const char* tempoText;
  };
  // Each line starts from what the one before left. Two steps down give -2; 15 up would give 13
  // and stop at 12; 70 tempo steps of 5 would give 450 and stop at 400; three down from there give
  // 385. The key's text uses the minus sign U+2212, not a hyphen.
  for (const Click& c : {Click{"keyDown", 2, -2, 100, "\u22122", "100 %"},
                         Click{"keyUp", 15, 12, 100, "+12", "100 %"},  // stops at +12
                         Click{"tempoUp", 70, 12, 400, "+12", "400 %"},  // stops at 400 %
                         Click{"tempoDown", 3, 12, 385, "+12", "385 %"}}) {
    SCOPED_TRACE(c.button);
    for (int i = 0; i < c.times; ++i) Find<QPushButton>(gMainDialog, c.button)->click();
    EXPECT_EQ(MIDIPlayer_GetKey(), c.key);
    EXPECT_EQ(MIDIPlayer_GetTempoScale(), c.tempo);
    EXPECT_EQ(RowText("keyValue"), QString::fromUtf8(c.keyText));
    EXPECT_EQ(RowText("tempoValue"), c.tempoText);
  }
  // A double click on a value resets that value alone: first the tempo from 385, then the key from
  // +12.
  QTest::mouseDClick(Find<QWidget>(gMainDialog, "tempoValue"), Qt::LeftButton);
  EXPECT_EQ(MIDIPlayer_GetTempoScale(), 100);
  EXPECT_EQ(RowText("tempoValue"), "100 %");
  QTest::mouseDClick(Find<QWidget>(gMainDialog, "keyValue"), Qt::LeftButton);
  EXPECT_EQ(MIDIPlayer_GetKey(), 0);
  MIDIPlayer_SetKey(-5);  // from elsewhere: the row follows the broadcast
  EXPECT_TRUE(ServeUntil([] { return RowText("keyValue") == QString::fromUtf8("\u22125"); }));
  OpenSong(WriteFile("other.mid", LongSong(62)));
  EXPECT_TRUE(ServeUntil([] { return RowText("keyValue") == "0"; })) << "a new song starts at key 0";
}

TEST_F(ShellTest, TheChannelsWindowListsTheSongsChannelsMutesSolosAndLightsThem) {
  OpenSong(WriteFile("three.mid", ThreeChannelSong()));
  EXPECT_FALSE(TheShell().channels->isVisible());
  Find<QPushButton>(gMainDialog, "channels")->click();
  EXPECT_TRUE(TheShell().channels->isVisible());
  // Channels count from 0 here and in the widgets' names, while the label shown to the user counts
  // from 1, so channel9 reads "10".
  EXPECT_EQ(TheShell().channels->ListedChannels(), (std::vector<int>{0, 3, 9}));
  auto text = [](const char* name) { return Find<QLabel>(TheShell().channels, QString::fromLatin1(name))->text(); };
  EXPECT_EQ(text("track0"), "Melody");
  EXPECT_EQ(text("instrument0"), "Flute");
  EXPECT_EQ(text("track3"), "");
  // Channel 3 has no program change and is shown with program 0, the piano; its track has no name,
  // so that label stays empty.
  EXPECT_EQ(text("instrument3"), "Acoustic Grand Piano");
  EXPECT_EQ(text("track9"), "Kit");
  EXPECT_EQ(text("instrument9"), "Drums");
  EXPECT_EQ(text("channel9"), "10");

  MIDIPlayer_StartPlay();
  // The light's state is read from a dynamic property of the label; a property that was never set
  // reads as false.
  auto lit = [](int ch) {
    return Find<QLabel>(TheShell().channels, QStringLiteral("light%1").arg(ch))->property("lit").toBool();
  };
  EXPECT_TRUE(ServeUntil([&] { return lit(0) && lit(3) && lit(9); })) << "the held notes light their channels";

  Find<QCheckBox>(TheShell().channels, "mute3")->click();
  // The masks hold one bit per channel: muting channel 3 gives 8, and a solo on channel 9 gives
  // 512.
  EXPECT_EQ(MIDIPlayer_GetMutedChannels(), 1u << 3);
  EXPECT_TRUE(ServeUntil([&] { return !lit(3); })) << "a muted channel's notes are released";
  Find<QCheckBox>(TheShell().channels, "solo9")->click();
  EXPECT_EQ(MIDIPlayer_GetSoloChannels(), 1u << 9);
  EXPECT_TRUE(ServeUntil([&] { return !lit(0) && lit(9); }));

  OpenSong(WriteFile("long.mid", LongSong(60)));
  EXPECT_TRUE(ServeUntil([] { return TheShell().channels->ListedChannels() == std::vector<int>{0}; }))
      << "the rows follow the song";
  EXPECT_FALSE(Find<QCheckBox>(TheShell().channels, "mute0")->isChecked());
  EXPECT_EQ(MIDIPlayer_GetSoloChannels(), 0) << "a new song starts with every channel heard";
}

TEST_F(ShellTest, F11MakesTheKaraokeWindowFullScreenAndEscapeLeavesIt) {
  OpenSong((std::string(VYR_EXAMPLES_DIR) + "/demo.kar"));
  MIDIPlayer_StartPlay();
  QTextEdit* lyrics = gKaraokeDialog->LyricsControl();
  // Taken before full screen, to compare with the grown font and to check that the same size comes
  // back afterwards.
  const int windowPixels = lyrics->font().pixelSize();
  Press(gMainDialog, Qt::Key_F11);
  EXPECT_TRUE(ServeUntil([] { return gKaraokeDialog->isFullScreen(); }));
  EXPECT_GT(lyrics->font().pixelSize(), windowPixels) << "the lyrics grow with the window";
  // The demo's melody has its note bars in the lower fifth, grown too.
  const QWidget* bars = gKaraokeDialog->findChild<QWidget*>(QStringLiteral("noteBars"));
  ASSERT_TRUE(bars && bars->isVisible());
  // Whole-number division: a window 1083 pixels high gives bars of 216 and leaves 867 for the
  // lyrics.
  EXPECT_EQ(bars->height(), gKaraokeDialog->height() / 5);
  EXPECT_EQ(lyrics->geometry(), QRect(0, 0, gKaraokeDialog->width(), gKaraokeDialog->height() - bars->height()))
      << "and fill the rest";
  // In an ordinary window Escape stops the song; in full screen it must only leave full screen,
  // hence the check that the song still plays.
  Press(gKaraokeDialog, Qt::Key_Escape);
  EXPECT_TRUE(ServeUntil([] { return !gKaraokeDialog->isFullScreen(); }));
  EXPECT_EQ(lyrics->font().pixelSize(), windowPixels);
  EXPECT_TRUE(MIDIPlayer_Playing()) << "leaving full screen is all Escape did";
  Press(gKaraokeDialog, Qt::Key_F11);
  EXPECT_TRUE(ServeUntil([] { return gKaraokeDialog->isFullScreen(); }));
  Press(gKaraokeDialog, Qt::Key_F11);
  EXPECT_TRUE(ServeUntil([] { return !gKaraokeDialog->isFullScreen(); }));
}

TEST_F(ShellTest, TheChannelsWindowsPlaceAndFullScreenAreKeptBesideTheRecord) {
  TheShell().channels->show();
  TheShell().channels->move(140, 120);
  // Read back instead of reusing 140, 120: move() places the window's frame, while geometry()
  // leaves the frame out, so the two can differ.
  const QPoint placed = TheShell().channels->geometry().topLeft();
  SetKaraokeFullScreen(true);
  StopShell();
  EXPECT_EQ(Store().value("channelsWindow").toRect().topLeft(), placed);
  EXPECT_TRUE(Store().value("karaokeFullScreen").toBool());
  // Compares the size of the record only, not its contents.
  EXPECT_EQ(Store().value("vyrmain").toByteArray().size(), 108) << "the record stays as it is";

  StartShell();
  EXPECT_EQ(TheShell().channels->geometry().topLeft(), placed);
  EXPECT_TRUE(ServeUntil([] { return KaraokeFullScreen(); }));
  SetKaraokeFullScreen(false);
  StopShell();
  // A missing key would read as false too, so this shows only that the earlier true is gone.
  EXPECT_FALSE(Store().value("karaokeFullScreen").toBool());
}

TEST_F(ShellTest, TheVolumeFollowsItsSliderAndKeysAndIsKeptBesideTheRecord) {
  auto* slider = Find<QSlider>(gMainDialog, "volume");
  ASSERT_NE(slider, nullptr);
  EXPECT_TRUE(gMainDialog->findChild<QWidget*>("controlsRow")->isAncestorOf(slider));
  EXPECT_EQ(slider->value(), 100) << "full volume on a first run";
  EXPECT_EQ(MIDIPlayer_GetVolume(), 100);
  // One press in each window, 5 a press: 100, 95, 90. A total of 90 therefore shows that the key
  // works in both.
  for (QWidget* window : {static_cast<QWidget*>(gMainDialog), static_cast<QWidget*>(gKaraokeDialog)}) {
    window->show();
    Press(window, Qt::Key_Down, Qt::ControlModifier);
  }
  EXPECT_EQ(MIDIPlayer_GetVolume(), 90);
  EXPECT_EQ(slider->value(), 90) << "the slider follows the keys";
  EXPECT_NE(slider->toolTip().indexOf("Volume 90 %"), -1) << "and so does its tooltip: " << slider->toolTip().toStdString();
  Press(gMainDialog, Qt::Key_Up, Qt::ControlModifier);
  EXPECT_EQ(MIDIPlayer_GetVolume(), 95);
  EXPECT_NE(slider->toolTip().indexOf("Volume 95 %"), -1) << slider->toolTip().toStdString();
  slider->setValue(40);
  EXPECT_EQ(MIDIPlayer_GetVolume(), 40);
  EXPECT_NE(slider->toolTip().indexOf("40 %"), -1) << slider->toolTip().toStdString();
  StopShell();
  EXPECT_EQ(Store().value("volume").toInt(), 40);
  EXPECT_EQ(Store().value("vyrmain").toByteArray().size(), 108) << "the record stays as it is";

  // Without this, an engine that simply kept 40 through the restart would pass the check below as
  // well.
  MIDIPlayer_SetVolume(100);
  StartShell();
  EXPECT_EQ(MIDIPlayer_GetVolume(), 40) << "the stored volume comes back";
  // Looked up again, because the slider found above belongs to the shell that was stopped.
  EXPECT_EQ(Find<QSlider>(gMainDialog, "volume")->value(), 40);
}
