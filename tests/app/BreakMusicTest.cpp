// Break music as the host and the singers hear it: the shell offscreen with a
// recording device as the song's output, the break music's own output on a
// private JACK server, listened to by a client of the test's own. TimGM6mb
// renders it, whatever the machine's default SoundFont.
#include <jack/jack.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <fstream>

#include <QAction>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include "app/sound/BreakMusicChoice.h"
#include "app/queue/QueuePlayer.h"
#include "app/queue/QueueWindow.h"
#include "breakmusic/BreakMusic.h"
#include "session/PlayerSession.h"
#include "tests/app/ShellFixture.h"
#include "tests/support/JackServerTest.h"
#include "tests/support/TestSoundFont.h"

using namespace shelltest;

namespace {

constexpr const char* kBreakClient = "vyrplayer-break";

/// Hears another client's two outputs and keeps, for each cycle, where it
/// starts (frames heard before it) and its loudest sample.
class LevelLog {
 public:
  LevelLog() {
    mClient = jack_client_open("break-ears", JackNoStartServer, nullptr);
    if (!mClient) return;
    mRate = jack_get_sample_rate(mClient);
    for (int i = 0; i < 2; ++i)
      mIn[i] = jack_port_register(mClient, i ? "in_r" : "in_l", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    jack_set_process_callback(mClient, Process, this);
    jack_activate(mClient);
  }
  ~LevelLog() {
    if (mClient) jack_client_close(mClient);
  }
  bool Ok() const { return mClient && mIn[0] && mIn[1]; }
  double Rate() const { return mRate; }

  /// True once both inputs hear source's first two outputs.
  bool Connect(const std::string& source) {
    const char** ports = jack_get_ports(mClient, ("^" + source + ":").c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput);
    int connected = 0;
    for (int i = 0; ports && ports[i] && i < 2; ++i) {
      const int result = jack_connect(mClient, ports[i], jack_port_name(mIn[i]));
      connected += result == 0 || result == EEXIST;
    }
    jack_free(ports);
    mConnected = connected == 2;
    return mConnected;
  }
  /// Whether source has audio outputs on the server.
  bool Present(const std::string& source) const {
    const char** ports = jack_get_ports(mClient, ("^" + source + ":").c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput);
    const bool any = ports && ports[0];
    jack_free(ports);
    return any;
  }

  /// Frames heard since the connection.
  int64_t Frames() const { return mFrames.load(); }
  /// The loudest sample of the cycles that start at from or later.
  float PeakFrom(int64_t from) const {
    float peak = 0;
    const uint64_t cycles = mCycles.load();
    for (uint64_t c = cycles > kCycles ? cycles - kCycles : 0; c < cycles; ++c) {
      const Cycle& cycle = mLog[c % kCycles];
      if (cycle.start >= from) peak = std::max(peak, cycle.peak);
    }
    return peak;
  }

 private:
  struct Cycle {
    int64_t start;
    float peak;
  };
  static constexpr uint64_t kCycles = 1 << 16;

  static int Process(jack_nframes_t frames, void* arg) {
    auto* self = static_cast<LevelLog*>(arg);
    if (!self->mConnected) return 0;
    float peak = 0;
    for (jack_port_t* port : self->mIn) {
      const auto* samples = static_cast<const float*>(jack_port_get_buffer(port, frames));
      for (jack_nframes_t i = 0; i < frames; ++i) peak = std::max(peak, std::fabs(samples[i]));
    }
    const uint64_t c = self->mCycles.load();
    self->mLog[c % kCycles] = {self->mFrames.load(), peak};
    self->mCycles.store(c + 1);
    self->mFrames.fetch_add(frames);
    return 0;
  }

  jack_client_t* mClient = nullptr;
  jack_port_t* mIn[2] = {};
  double mRate = 48000;
  std::atomic<bool> mConnected{false};
  std::atomic<int64_t> mFrames{0};
  std::atomic<uint64_t> mCycles{0};
  std::array<Cycle, kCycles> mLog{};
};

smf::Bytes ShortSong(uint8_t key) {
  return smf::File(0, 96)
      .Add(smf::Track().Tempo(0, 500000).Program(0, 0, 0).NoteOn(0, 0, key, 100).NoteOff(48, 0, key).End())
      .ToBytes();
}

/// A song of one note held for two minutes: it plays on through the whole test.
smf::Bytes LongerSong(uint8_t key) {
  return smf::File(0, 96)
      .Add(smf::Track().Tempo(0, 500000).Program(0, 0, 0).NoteOn(0, 0, key, 100).NoteOff(96 * 240, 0, key).End())
      .ToBytes();
}

/// An organ chord held for half a minute: it sounds the whole time it plays.
smf::Bytes OrganChord() {
  return smf::File(0, 96)
      .Add(smf::Track()
               .Tempo(0, 500000)
               .Program(0, 0, 19)
               .NoteOn(0, 0, 60, 110)
               .NoteOn(0, 0, 64, 110)
               .NoteOn(0, 0, 67, 110)
               .NoteOff(96 * 60, 0, 60)
               .NoteOff(0, 0, 64)
               .NoteOff(0, 0, 67)
               .End())
      .ToBytes();
}

class BreakMusicTest : public ShellTest {
 protected:
  void SetUp() override {
    StartJackServerOrSkip(mServer);
    if (IsSkipped()) return;
    if (!UseTestSoundFont()) GTEST_SKIP() << kTimGM6mb << " is not installed";
    ConfigDir();
    WriteFile("break-organ.mid", OrganChord());
    mPlaylist = FileDir() + "/break.m3u8";
    std::ofstream(mPlaylist) << "#EXTM3U\nbreak-organ.mid\n";
    // The playlist chosen in an earlier run: the shell starts with it.
    ASSERT_TRUE(StoreBreakPlaylist(QString::fromStdString(mPlaylist)));
    ShellTest::SetUp();
    TheShell().queue->Clear();
  }
  void TearDown() override {
    if (IsSkipped()) return;
    if (TheShell().queue) TheShell().queue->Clear();
    ShellTest::TearDown();
    StoreBreakPlaylist({});
  }

  static QPushButton* ChoiceButton() { return TheShell().queueWindow->findChild<QPushButton*>(QStringLiteral("breakMusic")); }

  JackTestServer mServer;
  std::string mPlaylist;
};

TEST_F(BreakMusicTest, ItIsHeardQuietlyInThePauseAndSilentOnceTheFadeAfterTheNextSongIsOver) {
  LevelLog ears;
  ASSERT_TRUE(ears.Ok());
  TheShell().queue->SetPauseMs(QueuePlayer::kMaxPauseMs);
  const std::string first = WriteFile("break-first.mid", ShortSong(60));
  // Longer than the test, so that no second pause comes with its break music.
  const std::string next = WriteFile("break-next.mid", LongerSong(62));
  TheShell().queue->Open({QString::fromStdString(first), QString::fromStdString(next)});

  // The first song plays to its end; the break music comes with the pause.
  ASSERT_TRUE(ServeUntil([&] { return ears.Connect(kBreakClient); })) << "the break music's output never came";
  EXPECT_TRUE(ServeUntil([&] { return gSession->SongPath() == next; })) << "the next song waits, installed";
  EXPECT_FALSE((gSession->Playing() && !gSession->Paused()));
  ASSERT_TRUE(ServeUntil([&] { return ears.PeakFrom(0) > 0.01f; })) << "nothing was heard in the pause";
  // Faded in over a second, then at its level: half a second more at it.
  const int64_t faded = static_cast<int64_t>(BreakMusic::kFadeInSeconds * ears.Rate());
  ASSERT_TRUE(ServeUntil([&] { return ears.Frames() > faded + static_cast<int64_t>(ears.Rate() / 2); }));
  const float heard = ears.PeakFrom(faded);
  EXPECT_GT(heard, 0.01f);
  EXPECT_LE(heard, BreakMusic::kQuietLevel) << "break music plays quietly";
  EXPECT_FALSE((gSession->Playing() && !gSession->Paused())) << "the pause held through the break";

  // The host starts the waiting song at once (a double-click in the Queue window).
  TheShell().queue->PlayAt(1);
  ASSERT_TRUE(ServeUntil([] { return (gSession->Playing() && !gSession->Paused()); }));
  const int64_t startedAt = ears.Frames();
  // The fade, two cycles of a loaded server, and half a second to listen to.
  const int64_t fadeEnd = startedAt + static_cast<int64_t>((BreakMusic::kFadeOutSeconds + 0.1) * ears.Rate());
  ASSERT_TRUE(ServeUntil([&] { return ears.Frames() > fadeEnd + static_cast<int64_t>(ears.Rate() / 2); }));
  EXPECT_EQ(ears.PeakFrom(fadeEnd), 0.0f) << "the break music is still heard after its fade";
  // Once silent, its output goes until the next pause.
  EXPECT_TRUE(ServeUntil([&] { return !ears.Present(kBreakClient); }));
  EXPECT_EQ(gSession->SongPath(), next);
}

TEST_F(BreakMusicTest, ThePlaylistIsChosenInTheQueueWindowAndRemembered) {
  QPushButton* button = ChoiceButton();
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->text().toStdString(), "Break music: break") << "the stored choice, at start-up";
  const auto action = [button](const char* name) { return button->menu()->findChild<QAction*>(name); };
  ASSERT_NE(action("noBreakMusic"), nullptr);
  action("noBreakMusic")->trigger();
  EXPECT_EQ(button->text().toStdString(), "Break music ...");
  EXPECT_TRUE(StoredBreakPlaylist().isEmpty());

  const std::string other = FileDir() + "/evening break.m3u";
  std::ofstream(other) << "break-organ.mid\n";
  AnswerModal<QFileDialog>([](QFileDialog* dialog) {
    dialog->setDirectory(QString::fromStdString(FileDir()));
    if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) name->setText("evening break.m3u");
    QMetaObject::invokeMethod(dialog, "accept");  // as the Open button does
  });
  action("chooseBreakPlaylist")->trigger();
  EXPECT_EQ(button->text().toStdString(), "Break music: evening break");
  EXPECT_EQ(StoredBreakPlaylist().toStdString(), other);
}

}  // namespace
