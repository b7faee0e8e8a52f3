// An output that goes away while a song plays (its JACK server ended): the
// song stops, the user is told once, and Play never plays into the lost output.
#include "app/sound/OutputLoss.h"
#include "output/OutputChoice.h"
#include "tests/app/ShellFixture.h"

using namespace shelltest;

namespace {

class LosableDevice : public RecordingDevice {
 public:
  bool OutputLost() override { return lost; }
  std::atomic<bool> lost{false};
};

}  // namespace

TEST_F(ShellTest, AnOutputThatGoesAwayStopsTheSongAndIsToldOnce) {
  auto* device = new LosableDevice;  // the engine's from here on
  InstallDevice(device, QString::fromLatin1(kUsingPluginText));
  OpenSong(WriteFile("lost.mid", LongSong(62)));
  ASSERT_TRUE(ServeUntil([] { return MIDIPlayer_Playing() != 0; }));
  ASSERT_TRUE(mMessages.empty());

  device->lost = true;
  ASSERT_TRUE(ServeUntil([this] { return !mMessages.empty(); }));
  EXPECT_EQ(mMessages[0].text.toStdString(),
            std::string(kOutputLostText) + " Play opens it again once it can be opened.");
  EXPECT_FALSE(MIDIPlayer_Active());
  EXPECT_TRUE(MIDIPlayer_OutputLost());
  // Later passes do not tell it again.
  const int64_t passes = BackgroundPassCount();
  MIDIPlayer_WakeBackground();
  ServeUntil([passes] { return BackgroundPassCount() > passes; });
  EXPECT_EQ(mMessages.size(), 1u);

  // Play chooses the output again: a new one plays, or none can be opened yet
  // (said), and the song stays stopped.
  Button(MainControl::kPlay)->click();
  if (MIDIPlayer_OutputLost()) {
    ASSERT_EQ(mMessages.size(), 2u);
    EXPECT_TRUE(mMessages[1].text.startsWith("The output cannot be opened yet: "));
    EXPECT_FALSE(MIDIPlayer_Active());
  } else {
    EXPECT_TRUE(MIDIPlayer_Active());
  }
}
