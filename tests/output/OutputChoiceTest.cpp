// The choice of the output at start-up, on real outputs: the VYRQT plug-in
// over FluidSynth, refused test plug-ins, and the MIDI port, all on a private
// JACK server on the dummy backend.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "output/OutputChoice.h"
#include "output/MIDIDevice.h"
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
