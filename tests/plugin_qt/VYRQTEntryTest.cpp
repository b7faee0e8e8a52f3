// The plug-in's entry points over the device, with the recording synthesizer.
#include <gtest/gtest.h>

#include "RecordingQTMusic.h"
#include "output/VYRPlugin.h"

extern "C" {
// Declared here with C linkage, so that the test links against the same unmangled names that a
// host looks up.
int VYRP_Create(VYRP* instance);
void VYRP_Destroy(VYRP* instance);
void VYRP_ProcessMessage(VYRP* instance, void* dataPtr, int32_t dataLen);
void VYRP_ResetAll(VYRP* instance);
void VYRP_Task(VYRP* instance);
}

namespace {

class VYRQTEntryTest : public ::testing::Test {
 protected:
  void SetUp() override { recording::Reset(); }
  int hostDevice = 0;
  // Holds what a host supplies: its own pointer, which must come through creation unchanged, and
  // no plug-in data yet.
  VYRP record{nullptr, &hostDevice, nullptr};
};

TEST_F(VYRQTEntryTest, CreateStoresTheDeviceAndDestroyReleasesItOnce) {
  ASSERT_EQ(VYRP_Create(&record), 0);
  EXPECT_NE(record.pluginData, nullptr);
  EXPECT_EQ(record.applicationData, &hostDevice);
  VYRP_Destroy(&record);
  EXPECT_EQ(record.pluginData, nullptr);
  EXPECT_EQ(recording::CallsNamed("CloseComponent").size(), 1u);
  VYRP_Destroy(&record);  // a second destroy does nothing
  EXPECT_EQ(recording::CallsNamed("CloseComponent").size(), 1u);
  EXPECT_EQ(recording::CallsNamed("TerminateQTML").size(), 1u);
}

TEST_F(VYRQTEntryTest, AnyErrorWhileMakingTheDeviceAnswersMinusOne) {
  // Fails in turn the start, the allocator and the fourth channel. Each error must become -1,
  // since an exception must not cross the C interface, and must leave pluginData null so that the
  // same record can be used again.
  for (int fault = 0; fault < 3; ++fault) {
    recording::Reset();
    if (fault == 0) recording::Inject().initError = -50;
    if (fault == 1) recording::Inject().noAllocator = true;
    if (fault == 2) recording::Inject().channelsGranted = 3;
    EXPECT_EQ(VYRP_Create(&record), -1) << fault;
    EXPECT_EQ(record.pluginData, nullptr);
  }
}

TEST_F(VYRQTEntryTest, ForwardsMessagesResetsAndTasks) {
  ASSERT_EQ(VYRP_Create(&record), 0);
  // Drops the sixteen resets of the start-up, so that the sixteen counted below come from
  // VYRP_ResetAll alone.
  recording::Calls().clear();
  unsigned char note[] = {0x92, 64, 90};
  VYRP_ProcessMessage(&record, note, 3);
  VYRP_ResetAll(&record);
  VYRP_Task(&record);
  EXPECT_EQ(recording::CallsNamed("NAPlayNote"), (std::vector<recording::Call>{{"NAPlayNote", 2, {64, 90}}}));
  EXPECT_EQ(recording::CallsNamed("NAResetNoteChannel").size(), 16u);
  EXPECT_EQ(recording::CallsNamed("NATask").size(), 1u);
  VYRP_Destroy(&record);
}

TEST_F(VYRQTEntryTest, ARefusedMessageDoesNotEscapeToTheHost) {
  ASSERT_EQ(VYRP_Create(&record), 0);
  // Program 128 is above the MIDI range, and the device throws on it; the entry point has to
  // swallow that.
  unsigned char badProgram[] = {0xC0, 0x80};
  EXPECT_NO_THROW(VYRP_ProcessMessage(&record, badProgram, 2));
  unsigned char note[] = {0x90, 60, 1};
  VYRP_ProcessMessage(&record, note, 3);  // and the device plays on
  EXPECT_EQ(recording::CallsNamed("NAPlayNote").size(), 1u);
  VYRP_Destroy(&record);
}

}  // namespace
