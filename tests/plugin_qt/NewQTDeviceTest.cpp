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
    recording::Reset();
    auto device = std::make_unique<NewQTDevice>(nullptr);
    recording::Calls().clear();
    return device;
  }

  static std::vector<Call> Send(NewQTDevice& device, std::vector<unsigned char> bytes) {
    recording::Calls().clear();
    device.ProcessMessage(bytes.data(), static_cast<int32_t>(bytes.size()));
    return recording::Calls();
  }
};

TEST_F(NewQTDeviceTest, StartsTheSynthesizerWithOneChannelPerMidiChannel) {
  NewQTDevice device(nullptr);
  const std::vector<Call>& calls = recording::Calls();
  ASSERT_EQ(calls.size(), 2u + 16 * 2 + 16);
  EXPECT_EQ(calls[0], (Call{"InitializeQTML", -1, {0}}));
  EXPECT_EQ(calls[1], (Call{"OpenDefaultComponent", -1, {kNoteAllocatorComponentType, 0}}));
  for (int ch = 0; ch < 16; ++ch) {
    const int32_t instrument = ch == 9 ? 16385 : 1;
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
      {{0xC9, 0}, {{"NASetInstrumentNumberInterruptSafe", 9, {16385}}}},
      {{0xC9, 127}, {{"NASetInstrumentNumberInterruptSafe", 9, {16512}}}},
      {{0xC0, 0}, {{"NASetInstrumentNumberInterruptSafe", 0, {1}}}},
      {{0xC0, 127}, {{"NASetInstrumentNumberInterruptSafe", 0, {128}}}},
      {{0xC3, 5}, {{"NASetInstrumentNumberInterruptSafe", 3, {6}}}},
      {{0xE0, 0x00, 0x40}, {{"NASetController", 0, {32, 0}}}},
      {{0xE0, 0x7F, 0x7F}, {{"NASetController", 0, {32, 511}}}},
      {{0xE0, 0x00, 0x00}, {{"NASetController", 0, {32, -512}}}},
      {{0xE2, 0x01, 0x40}, {{"NASetController", 2, {32, 0}}}},  // 1/16 of 8.8 truncates to 0
      {{0xB0, 7, 127}, {{"NASetController", 0, {7, 32767}}}},
      {{0xB0, 7, 64}, {{"NASetController", 0, {7, 16512}}}},
      {{0xB0, 7, 1}, {{"NASetController", 0, {7, 258}}}},
      {{0xB0, 7, 0}, {{"NASetController", 0, {7, 0}}}},
      {{0xB0, 0, 1}, {{"NASetController", 0, {0, 258}}}},
      {{0xB0, 31, 127}, {{"NASetController", 0, {31, 32767}}}},
      {{0xB0, 10, 0}, {{"NASetController", 0, {10, 256}}}},
      {{0xB0, 10, 64}, {{"NASetController", 0, {10, 384}}}},
      {{0xB0, 10, 127}, {{"NASetController", 0, {10, 510}}}},
      {{0xB0, 8, 0}, {{"NASetNoteChannelBalance", 0, {-128}}}},
      {{0xB0, 8, 64}, {{"NASetNoteChannelBalance", 0, {0}}}},
      {{0xB0, 8, 127}, {{"NASetNoteChannelBalance", 0, {126}}}},
      // The switches 64..69: on from 64 up.
      {{0xB0, 64, 1}, {{"NASetController", 0, {64, 0}}}},
      {{0xB0, 64, 63}, {{"NASetController", 0, {64, 0}}}},
      {{0xB0, 64, 64}, {{"NASetController", 0, {64, 1}}}},
      {{0xB0, 64, 127}, {{"NASetController", 0, {64, 1}}}},
      {{0xB0, 64, 0}, {{"NASetController", 0, {64, 0}}}},
      {{0xB0, 66, 100}, {{"NASetController", 0, {66, 1}}}},
      {{0xB0, 69, 63}, {{"NASetController", 0, {69, 0}}}},
      // 70..95, the effect depths among them: values in the 0..32767 scale.
      {{0xB0, 70, 1}, {{"NASetController", 0, {70, 258}}}},
      {{0xB0, 84, 60}, {{"NASetController", 0, {84, 15480}}}},
      {{0xB0, 91, 40}, {{"NASetController", 0, {91, 10320}}}},
      {{0xB0, 93, 127}, {{"NASetController", 0, {93, 32767}}}},
      {{0xB0, 95, 0}, {{"NASetController", 0, {95, 0}}}},
      {{0xB0, 120, 0}, {{"NASetController", 0, {120, 0}}}},
      {{0xB5, 123, 0}, {{"NASetController", 5, {123, 0}}}},
      // Ignored: data entry without a selection, its fine byte, 32..63, the
      // rest of 96..127 (reset all controllers among them), pressure, system.
      {{0xB0, 6, 12}, {}},
      {{0xB0, 38, 5}, {}},
      {{0xB0, 32, 1}, {}},
      {{0xB0, 63, 1}, {}},
      {{0xB0, 96, 1}, {}},
      {{0xB0, 121, 0}, {}},
      {{0xB0, 124, 0}, {}},
      {{0xA0, 60, 10}, {}},
      {{0xD0, 10}, {}},
      {{0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}, {}},
      // The universal Master Volume, for any device, sets the allocator's;
      // anything else of that form does not.
      {{0xF0, 0x7F, 0x7F, 0x04, 0x01, 0x7F, 0x7F, 0xF7}, {{"NASetMasterVolume", -1, {16383}}}},
      {{0xF0, 0x7F, 0x10, 0x04, 0x01, 0x00, 0x40, 0xF7}, {{"NASetMasterVolume", -1, {8192}}}},
      {{0xF0, 0x7F, 0x7F, 0x04, 0x01, 0x00, 0x00, 0xF7}, {{"NASetMasterVolume", -1, {0}}}},
      {{0xF0, 0x7F, 0x7F, 0x04, 0x02, 0x00, 0x40, 0xF7}, {}},  // master balance
      {{0xF0, 0x7E, 0x7F, 0x04, 0x01, 0x00, 0x40, 0xF7}, {}},  // not real-time
      {{0xF0, 0x7F, 0x7F, 0x04, 0x01, 0x00, 0x40}, {}},        // cut short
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
  // A bulk dump of 64 KiB arrives whole and is left alone: it is no master volume.
  std::vector<unsigned char> dump(65537, 0x11);
  dump.front() = 0xF0;
  dump.back() = 0xF7;
  EXPECT_TRUE(Send(*device, dump).empty());
  recording::Calls().clear();
  device->ProcessMessage(nullptr, 0);
  EXPECT_TRUE(recording::Calls().empty());
}

TEST_F(NewQTDeviceTest, RegisteredParameterZeroSetsThePitchBendRange) {
  auto device = MakeDevice();
  for (auto bytes : {std::vector<unsigned char>{0xB1, 101, 0}, {0xB1, 100, 0}, {0xB1, 6, 12}})
    EXPECT_TRUE(Send(*device, bytes).empty()) << "nothing goes to the synthesizer";
  EXPECT_EQ(Send(*device, {0xE1, 0x7F, 0x7F}), (std::vector<Call>{{"NASetController", 1, {32, 3071}}}));
  EXPECT_EQ(Send(*device, {0xE1, 0x00, 0x00}), (std::vector<Call>{{"NASetController", 1, {32, -3072}}}));
  // Other channels keep their own range.
  EXPECT_EQ(Send(*device, {0xE0, 0x7F, 0x7F}), (std::vector<Call>{{"NASetController", 0, {32, 511}}}));
  // The selection stays: a later data entry sets the range again.
  Send(*device, {0xB1, 6, 2});
  EXPECT_EQ(Send(*device, {0xE1, 0x7F, 0x7F}), (std::vector<Call>{{"NASetController", 1, {32, 511}}}));
  // The fine byte changes nothing.
  Send(*device, {0xB1, 38, 100});
  EXPECT_EQ(Send(*device, {0xE1, 0x00, 0x00}), (std::vector<Call>{{"NASetController", 1, {32, -512}}}));
}

TEST_F(NewQTDeviceTest, OnlyRegisteredParameterZeroChangesTheRange) {
  const std::vector<std::vector<std::vector<unsigned char>>> selections = {
      {{0xB0, 99, 0}, {0xB0, 98, 0}},                 // non-registered 0
      {{0xB0, 101, 0}, {0xB0, 100, 0}, {0xB0, 98, 0}},  // made non-registered again
      {{0xB0, 101, 0}, {0xB0, 100, 1}},               // registered 1 (fine tuning)
      {{0xB0, 101, 0}},                               // the null parameter's lsb stays 127
  };
  for (const auto& selection : selections) {
    auto device = MakeDevice();
    for (const auto& bytes : selection) Send(*device, bytes);
    Send(*device, {0xB0, 6, 12});
    EXPECT_EQ(Send(*device, {0xE0, 0x7F, 0x7F}), (std::vector<Call>{{"NASetController", 0, {32, 511}}}));
  }
}

TEST_F(NewQTDeviceTest, ResetAllResetsChannelsAndParametersButNotInstruments) {
  auto device = MakeDevice();
  for (auto bytes : {std::vector<unsigned char>{0xB4, 101, 0}, {0xB4, 100, 0}, {0xB4, 6, 24}, {0xC4, 10}})
    Send(*device, bytes);
  recording::Calls().clear();
  device->ResetAll();
  ASSERT_EQ(recording::Calls().size(), 16u);
  for (int ch = 0; ch < 16; ++ch) EXPECT_EQ(recording::Calls()[ch], (Call{"NAResetNoteChannel", ch, {}}));
  EXPECT_EQ(Send(*device, {0xE4, 0x7F, 0x7F}), (std::vector<Call>{{"NASetController", 4, {32, 511}}}));
  // No parameter is selected after a reset.
  Send(*device, {0xB4, 6, 24});
  EXPECT_EQ(Send(*device, {0xE4, 0x00, 0x00}), (std::vector<Call>{{"NASetController", 4, {32, -512}}}));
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
  for (auto [chan, prog] : {std::pair<int16_t, int16_t>{16, 0}, {-1, 0}, {0, 128}, {0, -1}}) {
    try {
      GMToQTMProgNum(chan, prog);
      ADD_FAILURE() << chan << " " << prog;
    } catch (const VyrError& e) {
      EXPECT_EQ(e.Code(), kErrAssert);
    }
  }
}

TEST(MidiToQTControllerValue, ScalesByController) {
  struct Case {
    int16_t id;
    int32_t midi;
    int32_t qt;
  };
  for (const Case& c : {Case{10, 0, 256}, Case{10, 64, 384}, Case{10, 127, 510}, Case{8, 0, -128},
                        Case{8, 64, 0}, Case{8, 127, 126}, Case{7, 127, 32767}, Case{7, 64, 16512},
                        Case{7, 1, 258}, Case{1, 0, 0}, Case{11, 100, 25800}})
    EXPECT_EQ(MidiToQTControllerValue(c.id, c.midi), c.qt) << c.id << " " << c.midi;
}

}  // namespace
