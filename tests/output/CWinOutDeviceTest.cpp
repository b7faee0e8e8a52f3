// The MIDI port device on the real systems: without any MIDI system, and on a
// private JACK server (dummy backend) with a recording client.
#include "output/CWinOutDevice.h"

#include <gtest/gtest.h>
#include <jack/midiport.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/VyrError.h"
#include "support/JackMidiRecorder.h"
#include "support/JackTestLock.h"
#include "support/JackServerSuite.h"

namespace {

bool HasAlsaSequencer() { return access("/dev/snd/seq", F_OK) == 0; }

TEST(CWinOutDeviceNoSystem, WithoutAnyMidiSystemConstructionThrowsMinusOne) {
  if (HasAlsaSequencer()) GTEST_SKIP() << "this machine has an ALSA sequencer";
  const JackTestLock jack;  // looking for a server opens JACK's database
  // A server name nobody runs: no JACK either, and none may be started.
  setenv("JACK_DEFAULT_SERVER", ("vyrtest-none-" + std::to_string(getpid())).c_str(), 1);
  setenv("JACK_NO_START_SERVER", "1", 1);
  try {
    CWinOutDevice device;
    FAIL() << "a device without a MIDI system";
  } catch (const VyrError& e) {
    EXPECT_EQ(e.Code(), -1);
  }
}

// One server for the suite: each test's clients come and go on it.
class CWinOutDeviceJackTest : public JackServerSuite {
 protected:
  void SetUp() override {
    if (const std::string why = WhyNoServer(); !why.empty()) GTEST_SKIP() << why;
    if (HasAlsaSequencer()) GTEST_SKIP() << "the ALSA sequencer would be chosen before JACK";
  }
};

using Bytes = std::vector<unsigned char>;

TEST_F(CWinOutDeviceJackTest, MessagesReachTheFirstPortThatIsNotAThroughPortByteForByte) {
  MidiRecorder recorder({"Midi Through Port-0", "in"});
  ASSERT_TRUE(recorder.Ok());
  CWinOutDevice device;
  const Bytes messages[] = {
      {0x90, 0x3C, 0x64},                    // note on
      {0xC0, 0x05},                          // program change
      {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7},  // General MIDI System On, whole
      {0xFE},                                // one byte
  };
  for (const Bytes& m : messages) device.ProcessMessage(m.data(), static_cast<int32_t>(m.size()));
  device.ProcessMessage(messages[0].data(), 0);  // nothing to send
  const auto events = recorder.WaitFor(4);
  ASSERT_EQ(events.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(events[i].port, 1) << "message " << i << " went to the Through port";
    EXPECT_EQ(events[i].bytes, messages[i]) << "message " << i;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(recorder.WaitFor(0).size(), 4u) << "the empty message sent something";
}

TEST_F(CWinOutDeviceJackTest, WithoutAPortAVirtualOutputWaitsForConnections) {
  MidiRecorder recorder({});
  ASSERT_TRUE(recorder.Ok());
  auto device = std::make_unique<CWinOutDevice>();
  jack_port_t* own = jack_port_by_name(recorder.Client(), "vyrplayer:vyrplayer");
  ASSERT_NE(own, nullptr) << "no virtual port vyrplayer:vyrplayer";
  EXPECT_TRUE(jack_port_flags(own) & JackPortIsOutput);
  device.reset();  // destroying the device closes its output
  EXPECT_EQ(jack_port_by_name(recorder.Client(), "vyrplayer:vyrplayer"), nullptr);
}

TEST_F(CWinOutDeviceJackTest, ALongSystemExclusiveMessageGoesOutWhole) {
  MidiRecorder recorder({"in"});
  ASSERT_TRUE(recorder.Ok());
  CWinOutDevice device;
  Bytes sysex = {0xF0, 0x43, 0x10, 0x4C};
  for (unsigned char b = 0; b < 20; ++b) sysex.push_back(b);
  sysex.push_back(0xF7);
  device.ProcessMessage(sysex.data(), static_cast<int32_t>(sysex.size()));
  const auto events = recorder.WaitFor(1);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].bytes, sysex);
}

}  // namespace

// A burst of messages, more than one process cycle's MIDI buffer may take,
// goes out whole over the next cycles: none is lost (a lost note-off is a
// stuck note) and none overtakes another.
TEST_F(CWinOutDeviceJackTest, ABurstLargerThanACycleArrivesWholeAndInOrder) {
  MidiRecorder recorder({"in"});
  ASSERT_TRUE(recorder.Ok());
  CWinOutDevice device;
  std::vector<Bytes> burst;
  for (int i = 0; i < 3000; ++i)
    burst.push_back({static_cast<unsigned char>(0x80 | (i % 16)), static_cast<unsigned char>(i % 128),
                     static_cast<unsigned char>(1 + i / 128)});
  for (const Bytes& m : burst) device.ProcessMessage(m.data(), static_cast<int32_t>(m.size()));
  const auto events = recorder.WaitFor(burst.size());
  ASSERT_EQ(events.size(), burst.size());
  for (size_t i = 0; i < burst.size(); ++i) ASSERT_EQ(events[i].bytes, burst[i]) << "message " << i;
}

// The server is killed under the player and comes back; Play makes a new
// output before the lost one goes (see PlayerSession::OpenOutput). The lost
// one's going must not touch the new server: its client there has the number
// the dead one had, and closing the dead one closed it.
TEST_F(CWinOutDeviceJackTest, AfterTheServerCameBackANewOutputPlaysOnItAndTheLostOneGoesQuietly) {
  auto lost = std::make_unique<CWinOutDevice>();
  sServer->Kill();
  for (int i = 0; i < 3000 && !lost->OutputLost(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_TRUE(lost->OutputLost());
  ASSERT_TRUE(sServer->Start(&sWhy)) << sWhy;
  MidiRecorder recorder({"in"});
  ASSERT_TRUE(recorder.Ok());
  auto reopened = std::make_unique<CWinOutDevice>();
  EXPECT_FALSE(reopened->OutputLost());
  lost.reset();
  const Bytes note = {0x90, 0x3C, 0x64};
  reopened->ProcessMessage(note.data(), 3);
  const auto events = recorder.WaitFor(1);
  ASSERT_EQ(events.size(), 1u) << sServer->Log();
  EXPECT_EQ(events[0].bytes, note);
  EXPECT_FALSE(reopened->OutputLost());
}

TEST_F(CWinOutDeviceJackTest, AServerThatEndsIsNoticedAsALostOutput) {
  auto device = std::make_unique<CWinOutDevice>();
  EXPECT_FALSE(device->OutputLost());
  sServer->Stop();
  // libjack calls the shutdown callback on its own thread: give it some seconds.
  for (int i = 0; i < 3000 && !device->OutputLost(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_TRUE(device->OutputLost());
  const Bytes note = {0x90, 0x3C, 0x64};
  device->ProcessMessage(note.data(), 3);  // goes nowhere, and blocks nothing
  device.reset();
  if (!sServer->Start(&sWhy)) sWhy = "no JACK server after the restart: " + sWhy;
}
