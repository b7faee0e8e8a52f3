// The sound the user chooses, on real outputs: the VYRQT plug-in with the
// TimGM6mb SoundFont and a MIDI port of a recording client, on a private JACK
// server. The output loads on its own thread; these tests serve the
// user-interface thread's events meanwhile, as the program does.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include <QListWidget>

#include "app/queue/QueuePlayer.h"
#include "app/sound/SongLevel.h"
#include "app/settings/SoundChoice.h"
#include "app/sound/SoundDialog.h"
#include "app/sound/SoundLoader.h"
#include "output/OutputChoice.h"
#include "output/SoundFonts.h"
#include "tests/app/ShellFixture.h"
#include "tests/support/JackAudioMeter.h"
#include "tests/support/JackMidiRecorder.h"
#include "tests/support/JackServerSuite.h"
#include "tests/support/TestSoundFont.h"

using namespace shelltest;

namespace {

// Tests choosing, storing and switching the sound with real outputs. SoundFont and Port each fill
// one field of a SoundRequest, which LoadSound takes and starts to load; the test then serves
// events until Settled holds and compares InstalledSound with the request. The fixture starts the
// shell through LoadStoredSound instead of putting a device in by hand, so a restart goes through
// the stored choice. Texts meant for the user gather in mMessages, where a refused sound shows and
// a successful one leaves nothing.
SoundRequest SoundFont(const std::string& path) {
  SoundRequest request;
  request.soundFont = path;
  return request;
}

// Takes the JACK form client:port, such as "recorder:in". The SoundFont path stays at its default,
// which matters because whole requests are compared.
SoundRequest Port(const std::string& name) {
  SoundRequest request;
  request.port = name;
  return request;
}

// Both parts are needed: an installed sound does not rule out another still loading, and no load
// running does not mean that a sound is in place.
bool Settled() { return SoundInstalled() && !SoundLoading(); }

class SoundTest : public JackServerSuite {
 protected:
  void SetUp() override {
    if (const std::string why = WhyNoServer(); !why.empty()) GTEST_SKIP() << why;
    if (!HaveTestSoundFont()) GTEST_SKIP() << "TimGM6mb is not installed";
    UseTestSoundFont();  // the default too: the machine's may take long to load
    ConfigDir();
    QtTestApp();
    mPreviousSink = SetUserMessageSink([this](const QString&, const QString& text) { mMessages.push_back(text); });
    StartShell();
  }

  void TearDown() override {
    // GoogleTest calls TearDown even when SetUp skipped before StartShell, so there may be no
    // window to close.
    if (gMainDialog) StopShell();
    // The sink set in SetUp captures this fixture and must be replaced before the fixture is
    // destroyed.
    SetUserMessageSink(mPreviousSink);
  }

  // Start-up as the program does it: the output loads while the windows serve events.
  static void StartShell() {
    LoadVYRPrefs();
    CreateShell();
    LoadStoredSound();
    StartBackgroundThread();
    AdjustButtons(gMainDialog);
  }

  static void StopShell() {
    gMainDialog->close();
    RunEventLoop();
    ShutDownShell();
  }

  // The user's choice, made and waited for.
  static void Choose(const SoundRequest& request) {
    // Waits for this very request, since the sound from before could be settled as well.
    // ASSERT_TRUE ends only this function on failure, not the test that called it.
    LoadSound(request, true);
    ASSERT_TRUE(ServeUntil([request] { return Settled() && InstalledSound() == request; }));
  }

  static std::string Line() { return gMainDialog->Line().toStdString(); }

  std::vector<QString> mMessages;
  UserMessageSink mPreviousSink;
};


TEST_F(SoundTest, PlayPressedWhileTheSoundLoadsStartsOnceItIsReady) {
  ASSERT_TRUE(ServeUntil(Settled));  // the default
  LoadSound(SoundFont(kTimGM6mb), false);
  ASSERT_TRUE(ServeUntil([] { return Settled() && !InstalledSound().IsDefault(); }));
  StopShell();

  // Restarted: nothing is served, so the sound is still loading.
  StartShell();
  const std::string song = WriteFile("wait.mid", LongSong(60));
  OpenSong(song);  // opening a song plays it
  ASSERT_TRUE(SoundLoading());
  EXPECT_FALSE(MIDIPlayer_Playing());
  EXPECT_EQ(Line(), kLoadingSoundText.toStdString());
  qobject_cast<QPushButton*>(gMainDialog->Control(MainControl::kPlay))->click();
  EXPECT_FALSE(MIDIPlayer_Playing());

  ASSERT_TRUE(ServeUntil(Settled));
  EXPECT_TRUE(MIDIPlayer_Playing());
  EXPECT_EQ(Line(), song) << "the song's path comes back on the line";
  JackAudioMeter meter(0.3);
  ASSERT_TRUE(ServeUntil([&meter] { return meter.Connect("vyrplayer"); }));
  ASSERT_TRUE(ServeUntil([&meter] { return meter.Done(); }));
  EXPECT_GT(meter.Peak(), 0.001f) << "the song is heard";
  EXPECT_TRUE(mMessages.empty());
}

// The JACK server is killed under the playing player and comes back: Play
// opens the chosen output again on the new server and it is heard there (the
// plug-in's audio, the MIDI port's notes); then the player quits cleanly.
TEST_F(SoundTest, AfterTheServerWasKilledAndCameBackPlayIsHeardOnTheNewServer) {
  const std::string song = WriteFile("comeback.mid", LongSong(64));
  const std::string lostText = std::string(kOutputLostText) + " Play opens it again once it can be opened.";
  for (const SoundRequest& chosen : {SoundFont(kTimGM6mb), Port("recorder:in")}) {
    SCOPED_TRACE(chosen.port.empty() ? chosen.soundFont : chosen.port);
    auto recorder = std::make_unique<MidiRecorder>(std::vector<std::string>{"in"});
    ASSERT_TRUE(recorder->Ok());
    Choose(chosen);
    OpenSong(song);
    ASSERT_TRUE(ServeUntil([] { return MIDIPlayer_Playing() != 0; }));
    mMessages.clear();

    sServer->Kill();
    ASSERT_TRUE(ServeUntil([this] { return !mMessages.empty(); }, std::chrono::seconds(60)));
    EXPECT_EQ(mMessages[0].toStdString(), lostText);
    recorder.reset();  // the test's own client went with the server
    std::string why;
    ASSERT_TRUE(sServer->Start(&why)) << why;
    recorder = std::make_unique<MidiRecorder>(std::vector<std::string>{"in"});
    ASSERT_TRUE(recorder->Ok());
    JackAudioMeter ears(60);
    ASSERT_TRUE(ears.Ok());

    qobject_cast<QPushButton*>(gMainDialog->Control(MainControl::kPlay))->click();
    ASSERT_EQ(mMessages.size(), 1u) << mMessages.back().toStdString();
    ASSERT_TRUE(ServeUntil([] { return MIDIPlayer_Playing() != 0; }));
    if (chosen.port.empty()) {
      ASSERT_TRUE(ServeUntil([&ears] { return ears.Connect("vyrplayer"); }, std::chrono::seconds(60)))
          << sServer->Log();
      EXPECT_TRUE(ServeUntil([&ears] { return ears.Peak() > 0.001f; }, std::chrono::seconds(60)))
          << "nothing was heard on the new server";
    } else {
      const std::vector<unsigned char> noteOn = {0x90, 64, 100};
      const auto heard = [&recorder, &noteOn] {
        for (const MidiRecorder::Event& event : recorder->Events())
          if (event.bytes == noteOn) return true;
        return false;
      };
      EXPECT_TRUE(ServeUntil(heard, std::chrono::seconds(60))) << "the note never reached the new server";
    }
    EXPECT_FALSE(MIDIPlayer_OutputLost());
    EXPECT_EQ(mMessages.size(), 1u);
  }
  StopShell();  // quits as the user does: the lost outputs are let go without a crash
}

TEST_F(SoundTest, TheChosenSoundIsRememberedAcrossARestart) {
  // Declared outside the loop so that its port outlives the restart and is there when the stored
  // choice is loaded.
  MidiRecorder recorder({"in"});
  ASSERT_TRUE(recorder.Ok());
  // The port comes last because the line checked after the loop is the one for a port.
  for (const SoundRequest& chosen : {SoundFont(kTimGM6mb), Port("recorder:in")}) {
    Choose(chosen);
    StopShell();
    StartShell();
    ASSERT_TRUE(ServeUntil(Settled));
    EXPECT_EQ(InstalledSound(), chosen);
  }
  EXPECT_EQ(Line(), kUsingPortText);
  EXPECT_TRUE(mMessages.empty());
}

TEST_F(SoundTest, ASoundFontThatCannotBeLoadedIsToldAndThePreviousSoundStays) {
  Choose(SoundFont(kTimGM6mb));
  const std::string dir = NewPrivateSubdir();
  const std::pair<std::string, const char*> refused[] = {
      {dir + "/missing.sf2", "No such file or directory"},
      {WriteFile("text.sf2", smf::Bytes(64, 'x')), "it is not a SoundFont (SF2 or SF3)"},
      {WriteFile("riff.sf2", smf::Bytes{'R', 'I', 'F', 'F', 4, 0, 0, 0, 's', 'f', 'b', 'k'}), "could not play"},
      {dir, "it is a folder"},
      {"/dev/zero", "it is a device, not a file"},
  };
  for (const auto& [path, why] : refused) {
    mMessages.clear();
    LoadSound(SoundFont(path), true);
    ASSERT_TRUE(ServeUntil([this] { return !SoundLoading() && !mMessages.empty(); })) << path;
    const std::string told = mMessages[0].toStdString();
    EXPECT_EQ(told.rfind("The sound stays as it was: ", 0), 0u) << told;
    EXPECT_NE(told.find(path), std::string::npos) << told;
    EXPECT_NE(told.find(why), std::string::npos) << told;
    EXPECT_EQ(InstalledSound(), SoundFont(kTimGM6mb));
    EXPECT_EQ(StoredSoundRequest(), SoundFont(kTimGM6mb));
    EXPECT_EQ(Line(), kUsingPluginText);
  }
}

TEST_F(SoundTest, AStoredSoundFontThatIsANamedPipeIsToldAndTheDefaultPlays) {
  // Read as a file, a named pipe with no writer would hold the loader for
  // good: the line would stay "(Loading sound ...)" and quitting would wait.
  const std::string fifo = NewPrivateSubdir() + "/pipe.sf2";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_TRUE(StoreSoundRequest(SoundFont(fifo)));
  StopShell();
  mMessages.clear();
  StartShell();
  ASSERT_TRUE(ServeUntil([this] { return Settled() && !mMessages.empty(); }));
  EXPECT_TRUE(InstalledSound().IsDefault());
  EXPECT_EQ(Line(), kUsingPluginText);
  ASSERT_EQ(mMessages.size(), 1u);
  EXPECT_EQ(mMessages[0].toStdString(), "The chosen sound cannot be used, the default plays instead: the SoundFont " +
                                            fifo + " cannot be used: it is a named pipe, not a file.");
}

TEST_F(SoundTest, SwitchingWhileASongPlaysLeavesNoNoteSoundingOnTheOldOutput) {
  MidiRecorder recorder({"in"});
  ASSERT_TRUE(recorder.Ok());
  Choose(Port("recorder:in"));
  const smf::Bytes chord = smf::File(0, 96)
                               .Add(smf::Track()
                                        .Tempo(0, 500000)
                                        .NoteOn(0, 0, 60, 100)
                                        .NoteOn(0, 0, 64, 100)
                                        .NoteOn(0, 1, 67, 100)
                                        .NoteOff(96 * 40, 0, 60)
                                        .NoteOff(0, 0, 64)
                                        .NoteOff(0, 1, 67)
                                        .End())
                               .ToBytes();
  OpenSong(WriteFile("chord.mid", chord));
  const auto noteOns = [&recorder] {
    int n = 0;
    for (const auto& e : recorder.WaitFor(0)) n += (e.bytes[0] & 0xF0) == 0x90 && e.bytes.size() == 3 && e.bytes[2];
    return n;
  };
  ASSERT_TRUE(ServeUntil([&] { return noteOns() == 3; }));
  int32_t before = 0, length = 0;
  MIDIPlayer_GetPositionAndLength(&before, &length);

  Choose(SoundFont(kTimGM6mb));
  EXPECT_TRUE(MIDIPlayer_Playing()) << "the song continues";
  int32_t after = 0;
  MIDIPlayer_GetPositionAndLength(&after, &length);
  EXPECT_GE(after, before) << "from where it was";

  // Every note struck on the old output was released there: by its note-off,
  // or by all notes off or all sound off on its channel.
  std::set<std::pair<int, int>> sounding;
  for (const auto& e : recorder.WaitFor(0)) {
    const int kind = e.bytes[0] & 0xF0, channel = e.bytes[0] & 0x0F;
    if (kind == 0x90 && e.bytes.size() == 3 && e.bytes[2]) sounding.insert({channel, e.bytes[1]});
    if ((kind == 0x80 || kind == 0x90) && e.bytes.size() == 3) sounding.erase({channel, e.bytes[1]});
    if (kind == 0xB0 && e.bytes.size() == 3 && (e.bytes[1] == 123 || e.bytes[1] == 120))
      std::erase_if(sounding, [channel](const auto& n) { return n.first == channel; });
  }
  EXPECT_TRUE(sounding.empty()) << sounding.size() << " notes left sounding";
  EXPECT_TRUE(mMessages.empty());
}

TEST_F(SoundTest, TheDialogListsSoundFontsAndPortsMarksTheOneInUseAndSwitches) {
  MidiRecorder recorder({"in"});
  ASSERT_TRUE(recorder.Ok());
  Choose(SoundFont(kTimGM6mb));
  ShowSoundDialog(gMainDialog);
  auto* dialog = gMainDialog->findChild<QWidget*>(QStringLiteral("soundDialog"));
  ASSERT_NE(dialog, nullptr);
  auto* list = dialog->findChild<QListWidget*>(QStringLiteral("sounds"));
  ASSERT_NE(list, nullptr);
  const auto item = [list](const QString& part) -> QListWidgetItem* {
    for (int i = 0; i < list->count(); ++i)
      if (list->item(i)->text().contains(part)) return list->item(i);
    return nullptr;
  };
  const QString inUse = QString::fromUtf8("\u2713 ");
  QListWidgetItem* tim = item(QString::fromLatin1(kTimGM6mb));
  ASSERT_NE(tim, nullptr);
  EXPECT_TRUE(tim->text().startsWith(inUse)) << tim->text().toStdString();
  QListWidgetItem* port = item(QStringLiteral("recorder:in (JACK)"));
  ASSERT_NE(port, nullptr);
  EXPECT_FALSE(port->text().startsWith(inUse));

  list->setCurrentItem(port);
  dialog->findChild<QPushButton*>(QStringLiteral("use"))->click();
  ASSERT_TRUE(ServeUntil([] { return Settled() && InstalledSound() == Port("recorder:in"); }));
  EXPECT_TRUE(item(QStringLiteral("recorder:in (JACK)"))->text().startsWith(inUse));
  EXPECT_FALSE(item(QString::fromLatin1(kTimGM6mb))->text().startsWith(inUse));
  EXPECT_EQ(StoredSoundRequest(), Port("recorder:in"));
}

// A JACK server that runs with nothing on it taking MIDI is said to run; and
// Debian's default-GM.sf2 link does not list its SoundFont a second time.
TEST_F(SoundTest, TheDialogSaysTheJackServerRunsWhenNoPortTakesMidi) {
  Choose(SoundFont(kTimGM6mb));
  ShowSoundDialog(gMainDialog);
  auto* dialog = gMainDialog->findChild<QWidget*>(QStringLiteral("soundDialog"));
  ASSERT_NE(dialog, nullptr);
  auto* list = dialog->findChild<QListWidget*>(QStringLiteral("sounds"));
  ASSERT_NE(list, nullptr);
  QStringList texts;
  for (int i = 0; i < list->count(); ++i) texts.push_back(list->item(i)->text());
  const QString all = texts.join(QLatin1Char('|'));
  EXPECT_FALSE(all.contains(QStringLiteral("no ALSA sequencer or JACK server runs"))) << all.toStdString();
  EXPECT_TRUE(all.contains(QStringLiteral("JACK server run"))) << all.toStdString();
  EXPECT_TRUE(all.contains(QStringLiteral("but no program on"))) << all.toStdString();
  EXPECT_FALSE(all.contains(QStringLiteral("(JACK)"))) << "no port to list: " << all.toStdString();
  // Each SoundFont file of the machine once, whatever links lead to it.
  std::set<std::string> files;
  for (const InstalledSoundFont& font : InstalledSoundFonts()) {
    std::error_code error;
    const std::string real = std::filesystem::canonical(font.path, error).string();
    EXPECT_TRUE(files.insert(real).second) << real << " listed twice";
  }
}

// Two held chords 12 dB apart (channel volume 100 against 50 by FluidSynth's
// curve) heard at one level once measured, and at their own with "Match
// loudness" off, which a restart keeps.
TEST_F(SoundTest, TwoSongsTwelveDecibelsApartPlayAtOneLevelUnlessMatchingIsOff) {
  const auto chord = [](uint8_t volume) {
    return smf::File(0, 480)
        .Add(smf::Track()
                 .Controller(0, 0, 7, volume)
                 .NoteOn(0, 0, 48, 127)
                 .NoteOn(0, 0, 55, 127)
                 .NoteOn(0, 0, 60, 127)
                 .NoteOn(0, 0, 64, 127)
                 .NoteOn(0, 0, 67, 127)
                 .NoteOn(0, 0, 72, 127)
                 .NoteOff(1920, 0, 48)
                 .NoteOff(0, 0, 55)
                 .NoteOff(0, 0, 60)
                 .NoteOff(0, 0, 64)
                 .NoteOff(0, 0, 67)
                 .NoteOff(0, 0, 72)
                 .End(480))
        .ToBytes();
  };
  const std::string loud = WriteFile("level-loud.mid", chord(100));
  const std::string quiet = WriteFile("level-quiet.mid", chord(50));
  // The player silent first, then the meter listening before the song starts
  // and long enough for the whole chord and its release, so that a slow
  // machine neither misses the chord's attack nor hears the song before under
  // this song's gain; the queue's pause is the longest, so that the next song
  // is not heard in it.
  const auto silent = [] {
    JackAudioMeter meter(0.5);
    return ServeUntil([&meter] { return meter.Connect("vyrplayer"); }) &&
           ServeUntil([&meter] { return meter.Done(); }) && meter.Peak() < 1e-4f;
  };
  const auto peakDb = [&silent](const std::string& song) {
    EXPECT_TRUE(ServeUntil(silent));
    JackAudioMeter meter(6.0);
    EXPECT_TRUE(ServeUntil([&meter] { return meter.Connect("vyrplayer"); }));
    TheShell().queue->Open({QString::fromStdString(song)});
    EXPECT_TRUE(ServeUntil([&song] { return gSession->SongPath() == song; }));
    EXPECT_TRUE(ServeUntil([&meter] { return meter.Done(); }));
    return 20 * std::log10(std::max(meter.Peak(), 1e-9f));
  };
  ASSERT_TRUE(ServeUntil(Settled));  // the default: TimGM6mb
  ASSERT_TRUE(LoudnessMatching()) << "on by default";
  TheShell().queue->SetPauseMs(QueuePlayer::kMaxPauseMs);

  // Opened once each, measured; opened again, each starts at its gain.
  TheShell().queue->Open({QString::fromStdString(loud)});
  TheShell().queue->Open({QString::fromStdString(quiet)});
  ASSERT_TRUE(ServeUntil([] { return SongsMeasured() >= 2; }));
  const double matchedApart = peakDb(loud) - peakDb(quiet);
  RecordProperty("matched_dB_apart", std::to_string(matchedApart));
  EXPECT_NEAR(matchedApart, 0, 1.5);

  SetLoudnessMatching(false);
  StopShell();
  StartShell();
  ASSERT_TRUE(ServeUntil(Settled));
  EXPECT_FALSE(LoudnessMatching()) << "kept across a restart";
  TheShell().queue->SetPauseMs(QueuePlayer::kMaxPauseMs);
  const double ownApart = peakDb(loud) - peakDb(quiet);
  RecordProperty("own_dB_apart", std::to_string(ownApart));
  EXPECT_NEAR(ownApart, 12, 1.5);
  EXPECT_TRUE(mMessages.empty());
}

}  // namespace
