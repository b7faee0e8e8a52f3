// The choice of the output at start-up, on real outputs: the VYRQT plug-in
// over FluidSynth, refused test plug-ins, and the MIDI port, all on a private
// JACK server on the dummy backend.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "output/OutputChoice.h"
#include "output/MIDIDevice.h"
#include "support/JackAudioMeter.h"
#include "support/JackServerTest.h"
#include "support/TestSoundFont.h"

// The test plug-ins report their calls to the program that loads them.
extern "C" void VyrTestPluginEvent(const char*) {}

namespace {

class OutputChoiceTest : public JackServerTest {
 protected:
  void SetUp() override {
    UseTestSoundFont();  // the machine's default may take long to load
    JackServerTest::SetUp();
  }
};

std::string TestPlugin(const char* name) { return std::string(TEST_PLUGIN_DIR) + "/lib" + name + ".so"; }

}  // namespace

TEST_F(OutputChoiceTest, TheSynthesizerPluginIsUsedWhenItStarts) {
  const OutputChoice choice = ChooseOutputDevice(VYRQT_DIR "/libVYRQT.so");
  std::unique_ptr<MIDIDevice> device(choice.device);
  ASSERT_NE(device, nullptr);
  EXPECT_STREQ(choice.line, "(Using QUICKTIME Music)");
  EXPECT_TRUE(choice.plugin);
}

// The server is killed under the playing plug-in and comes back: the
// synthesizer chosen again (as Play does, before the lost one goes) is not
// taken for lost, and is heard on the new server once the lost one has gone.
TEST_F(OutputChoiceTest, AfterTheServerCameBackThePluginChosenAgainIsHeardOnIt) {
  if (!HaveTestSoundFont()) GTEST_SKIP() << kTimGM6mb << " is not installed";
  const auto waitFor = [](const auto& condition) {
    for (int i = 0; i < 3000 && !condition(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return condition();
  };
  std::unique_ptr<MIDIDevice> lost(ChooseOutputDevice(VYRQT_DIR "/libVYRQT.so").device);
  ASSERT_NE(lost, nullptr);
  mServer.Kill();
  ASSERT_TRUE(waitFor([&] { return lost->OutputLost(); }));
  std::string why;
  ASSERT_TRUE(mServer.Start(&why)) << why;

  const OutputChoice again = ChooseOutputDevice(VYRQT_DIR "/libVYRQT.so");
  std::unique_ptr<MIDIDevice> reopened(again.device);
  ASSERT_TRUE(again.plugin) << again.line;
  EXPECT_FALSE(reopened->OutputLost());
  lost.reset();
  JackAudioMeter ears(60);
  ASSERT_TRUE(ears.Ok());
  ASSERT_TRUE(waitFor([&] { return ears.Connect("vyrplayer"); })) << mServer.Log();
  // A long note, struck again until it is heard.
  const unsigned char program[] = {0xC0, 0x00};
  reopened->ProcessMessage(program, 2);
  EXPECT_TRUE(waitFor([&] {
    const unsigned char note[] = {0x90, 0x3C, 0x64};
    reopened->ProcessMessage(note, 3);
    return ears.Peak() > 0.02f;
  })) << "nothing was heard on the new server; peak " << ears.Peak();
  EXPECT_FALSE(reopened->OutputLost());
}

TEST_F(OutputChoiceTest, ARefusedPluginLeadsToTheMidiPort) {
  for (const std::string& plugin :
       {std::string("/nonexistent/libVYRQT.so"), TestPlugin("VYRTESTNOTASK"), TestPlugin("VYRTESTFAIL")}) {
    SCOPED_TRACE(plugin);
    const OutputChoice choice = ChooseOutputDevice(plugin.c_str());
    std::unique_ptr<MIDIDevice> device(choice.device);
    ASSERT_NE(device, nullptr);
    EXPECT_STREQ(choice.line, "(Using std Win32 Midi)");
    EXPECT_FALSE(choice.plugin);
  }
}
