#include "plugin_qt/NewQTDevice.h"

#include <gtest/gtest.h>

#include <vector>

#include "RecordingQTMusic.h"

using recording::Call;

namespace {

class NewQTDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override { recording::Reset(); }

  // A device made, with the calls of its making forgotten.
  std::unique_ptr<NewQTDevice> MakeDevice() {
    // Dropping the faults first lets the constructor get its allocator and all sixteen channels;
    // clearing the log after it means that a test can compare whole logs without counting the 50
    // start-up calls.
    recording::Reset();
    auto device = std::make_unique<NewQTDevice>(nullptr);
    recording::Calls().clear();
    return device;
  }

  // Returns a copy of the log, so a result stays valid when the next Send clears it.
  static std::vector<Call> Send(NewQTDevice& device, std::vector<unsigned char> bytes) {
    recording::Calls().clear();
    device.ProcessMessage(bytes.data(), static_cast<int32_t>(bytes.size()));
    return recording::Calls();
  }
};

TEST_F(NewQTDeviceTest, StartsTheSynthesizerWithOneChannelPerMidiChannel) {
  NewQTDevice device(nullptr);
  const std::vector<Call>& calls = recording::Calls();
  // One start and one open, a tone and a channel request for each of 16 channels, then 16 resets:
  // 50 calls. The assertion ends the test before the indexing below could run past a shorter log.
  ASSERT_EQ(calls.size(), 2u + 16 * 2 + 16);
  EXPECT_EQ(calls[0], (Call{"InitializeQTML", -1, {0}}));
  EXPECT_EQ(calls[1], (Call{"OpenDefaultComponent", -1, {kNoteAllocatorComponentType, 0}}));
  for (int ch = 0; ch < 16; ++ch) {
    const int32_t instrument = ch == 9 ? 16385 : 1;
    // The requests come in pairs after the first two calls, so channel 3 has entries 8 and 9; the
    // resets begin at 2 + 32 = 34, after the last request.
    EXPECT_EQ(calls[2 + 2 * ch], (Call{"NAStuffToneDescription", -1, {instrument}}));
    // instrument, polyphony 2, typical polyphony 1.0, flags 0, reserved 0
    EXPECT_EQ(calls[3 + 2 * ch], (Call{"NANewNoteChannel", ch, {instrument, 2, 0x10000, 0, 0}}));
    EXPECT_EQ(calls[34 + ch], (Call{"NAResetNoteChannel", ch, {}}));
  }
}

TEST_F(NewQTDeviceTest, DestroyingClosesTheAllocatorThenEndsTheSystem) {
  MakeDevice().reset();
  EXPECT_EQ(recording::Calls(),
            (std::vector<Call>{{"CloseComponent", -1, {}}, {"TerminateQTML", -1, {}}}));
}

TEST_F(NewQTDeviceTest, AFailedStartThrowsItsError) {
  recording::Inject().initError = -50;
  try {
    NewQTDevice device(nullptr);
    FAIL() << "no error";
  } catch (const VyrError& e) {
    EXPECT_EQ(e.Code(), -50);
  }
  EXPECT_EQ(recording::Calls().size(), 1u);  // nothing to end: the start failed
}

TEST_F(NewQTDeviceTest, MissingAllocatorOrChannelThrowsNilPAndLeavesNothingOpen) {
  struct Case {
    bool noAllocator;
    int channelsGranted;
    size_t closes;
  };
  // Without an allocator there is nothing to close; with one, a refusal at the first, sixth or
  // sixteenth channel must still close it once. The system was started in all four cases, so each
  // expects one TerminateQTML.
  for (const Case& c : {Case{true, 16, 0}, Case{false, 0, 1}, Case{false, 5, 1}, Case{false, 15, 1}}) {
    recording::Reset();
    recording::Inject().noAllocator = c.noAllocator;
    recording::Inject().channelsGranted = c.channelsGranted;
    try {
      NewQTDevice device(nullptr);
      ADD_FAILURE() << "no error for " << c.channelsGranted << " channels";
    } catch (const VyrError& e) {
      EXPECT_EQ(e.Code(), kErrNilPointer);
    }
    EXPECT_EQ(recording::CallsNamed("CloseComponent").size(), c.closes);
    EXPECT_EQ(recording::CallsNamed("TerminateQTML").size(), 1u);
    EXPECT_TRUE(recording::CallsNamed("NAResetNoteChannel").empty());
  }
}

// One message and the exact log it must produce; an empty list of calls means that the synthesizer
// must hear nothing.
struct MessageCase {
  std::vector<unsigned char> bytes;
  std::vector<Call> calls;
};

TEST_F(NewQTDeviceTest, TurnsEachMessageIntoItsSynthesizerCall) {
  auto device = MakeDevice();
  const MessageCase cases[] = {
      {{0x90, 60, 100}, {{"NAPlayNote", 0, {60, 100}}}},
      {{0x90, 60, 0}, {{"NAPlayNote", 0, {60, 0}}}},
      {{0x80, 60, 64}, {{"NAPlayNote", 0, {60, 0}}}},
      {{0x9F, 36, 1}, {{"NAPlayNote", 15, {36, 1}}}},
      // Everything else as written, for FluidSynth to act on as its own player has it.
      {{0xC9, 0}, {{"NAPlayMIDIMessage", 9, {0xC, 0, 0}}}},
      {{0xC3, 127}, {{"NAPlayMIDIMessage", 3, {0xC, 127, 0}}}},
      {{0xE0, 0x00, 0x40}, {{"NAPlayMIDIMessage", 0, {0xE, 0x00, 0x40}}}},
      {{0xE2, 0x7F, 0x7F}, {{"NAPlayMIDIMessage", 2, {0xE, 0x7F, 0x7F}}}},
      {{0xA0, 60, 10}, {{"NAPlayMIDIMessage", 0, {0xA, 60, 10}}}},
      {{0xDF, 127}, {{"NAPlayMIDIMessage", 15, {0xD, 127, 0}}}},
      // Every controller with its value: bank select, fine halves, parameters, modes.
      {{0xB0, 0, 8}, {{"NAPlayMIDIMessage", 0, {0xB, 0, 8}}}},
      {{0xB0, 32, 1}, {{"NAPlayMIDIMessage", 0, {0xB, 32, 1}}}},
      {{0xB0, 7, 64}, {{"NAPlayMIDIMessage", 0, {0xB, 7, 64}}}},
      {{0xB0, 39, 127}, {{"NAPlayMIDIMessage", 0, {0xB, 39, 127}}}},
      {{0xB0, 63, 1}, {{"NAPlayMIDIMessage", 0, {0xB, 63, 1}}}},
      {{0xB0, 64, 63}, {{"NAPlayMIDIMessage", 0, {0xB, 64, 63}}}},
      {{0xB1, 101, 0}, {{"NAPlayMIDIMessage", 1, {0xB, 101, 0}}}},
      {{0xB1, 6, 12}, {{"NAPlayMIDIMessage", 1, {0xB, 6, 12}}}},
      {{0xB1, 38, 5}, {{"NAPlayMIDIMessage", 1, {0xB, 38, 5}}}},
      {{0xB1, 96, 1}, {{"NAPlayMIDIMessage", 1, {0xB, 96, 1}}}},
      {{0xB0, 121, 0}, {{"NAPlayMIDIMessage", 0, {0xB, 121, 0}}}},
      {{0xB5, 123, 0}, {{"NAPlayMIDIMessage", 5, {0xB, 123, 0}}}},
      // Short system exclusives go to the synthesizer whole: GM on, GS reset, XG reset.
      {{0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}, {{"NASendSysEx", -1, {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}}}},
      {{0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7},
       {{"NASendSysEx", -1, {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7}}}},
      {{0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7},
       {{"NASendSysEx", -1, {0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7}}}},
      // The universal Master Volume, for any device, sets the allocator's;
      // anything else of that form does not.
      {{0xF0, 0x7F, 0x7F, 0x04, 0x01, 0x7F, 0x7F, 0xF7}, {{"NASetMasterVolume", -1, {16383}}}},
      {{0xF0, 0x7F, 0x10, 0x04, 0x01, 0x00, 0x40, 0xF7}, {{"NASetMasterVolume", -1, {8192}}}},
      {{0xF0, 0x7F, 0x7F, 0x04, 0x01, 0x00, 0x00, 0xF7}, {{"NASetMasterVolume", -1, {0}}}},
      {{0xF0, 0x7F, 0x7F, 0x04, 0x01, 0x00, 0xC0, 0xF7}, {}},  // a data byte with the status bit
      // Anything else of that form is no master volume: the synthesizer has it.
      {{0xF0, 0x7F, 0x7F, 0x04, 0x02, 0x00, 0x40, 0xF7},  // master balance
       {{"NASendSysEx", -1, {0xF0, 0x7F, 0x7F, 0x04, 0x02, 0x00, 0x40, 0xF7}}}},
      {{0xF0, 0x7E, 0x7F, 0x04, 0x01, 0x00, 0x40, 0xF7},  // not real-time
       {{"NASendSysEx", -1, {0xF0, 0x7E, 0x7F, 0x04, 0x01, 0x00, 0x40, 0xF7}}}},
      {{0xFE}, {}},
      {{0xFF}, {}},
      // A first byte without the status bit is reported, then taken as a status.
      {{0x3C, 100}, {{"DebugStr:Merde", -1, {}}}},
      // Shorter than its status needs: not read past its end.
      {{0x90, 60}, {}},
      {{0xE0}, {}},
      {{0xC0}, {}},
  };
  for (const MessageCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes));
    EXPECT_EQ(Send(*device, c.bytes), c.calls);
  }
  // A bulk dump of 64 KiB arrives whole and is left alone: it is no master
  // volume, and too long for the synthesizer's resets.
  std::vector<unsigned char> dump(65537, 0x11);
  dump.front() = 0xF0;
  dump.back() = 0xF7;
  EXPECT_TRUE(Send(*device, dump).empty());
  recording::Calls().clear();
  device->ProcessMessage(nullptr, 0);
  EXPECT_TRUE(recording::Calls().empty());
}

TEST_F(NewQTDeviceTest, ResetAllResetsEveryChannel) {
  auto device = MakeDevice();
  device->ResetAll();
  ASSERT_EQ(recording::Calls().size(), 16u);
  for (int ch = 0; ch < 16; ++ch) EXPECT_EQ(recording::Calls()[ch], (Call{"NAResetNoteChannel", ch, {}}));
}

TEST_F(NewQTDeviceTest, TaskGivesTimeAndNothingIsEverHeldBack) {
  auto device = MakeDevice();
  device->Task();
  EXPECT_EQ(recording::Calls(), (std::vector<Call>{{"NATask", -1, {}}, {"QTMLYieldCPU", -1, {}}}));
  EXPECT_FALSE(device->NeedFlush());
  EXPECT_FALSE(device->SlowProgChange());
}

TEST_F(NewQTDeviceTest, AProgramNumberAboveTheMidiRangeIsRefused) {
  auto device = MakeDevice();
  // 0x80 is 128, one past the highest MIDI program. The error must come before the synthesizer is
  // called, as the empty log at the end shows.
  const unsigned char bytes[] = {0xC0, 0x80};
  try {
    device->ProcessMessage(bytes, 2);
    FAIL() << "no error";
  } catch (const VyrError& e) {
    EXPECT_EQ(e.Code(), kErrAssert);
  }
  EXPECT_TRUE(recording::Calls().empty());
}

TEST(GMToQTMProgNum, GivesInstrumentsAndDrumKits) {
  EXPECT_EQ(GMToQTMProgNum(0, 0), 1);
  EXPECT_EQ(GMToQTMProgNum(0, 127), 128);
  EXPECT_EQ(GMToQTMProgNum(15, 40), 41);
  EXPECT_EQ(GMToQTMProgNum(9, 0), 16385);
  EXPECT_EQ(GMToQTMProgNum(9, 127), 16512);
  // Each pair is one step outside the valid ranges, channels 0 to 15 and programs 0 to 127.
  for (auto [chan, prog] : {std::pair<int16_t, int16_t>{16, 0}, {-1, 0}, {0, 128}, {0, -1}}) {
    try {
      GMToQTMProgNum(chan, prog);
      ADD_FAILURE() << chan << " " << prog;
    } catch (const VyrError& e) {
      EXPECT_EQ(e.Code(), kErrAssert);
    }
  }
}

}  // namespace
