/*
 * Loads real test plug-ins through VYRPluginDevice and checks the calls that reach them. The
 * plug-ins report back through an exported function, which appends to one global log; the fixture
 * empties that log before each of its tests, and the tests compare it with what a device's life
 * should leave there. For a refused plug-in the error's code or text tells the reason, and the log
 * shows how far construction got. The last test loads nothing and checks only the mapping of
 * names.
 */
#include "output/VYRPluginDevice.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> gEvents;

}  // namespace

// What the test plug-ins do, in order.
extern "C" __attribute__((visibility("default"))) void VyrTestPluginEvent(const char* event) {
  // Stored as a std::string copy, so an entry stays readable after the library that passed the
  // text is unloaded.
  gEvents.push_back(event);
}

namespace {

// With glibc, %p writes a null pointer as "(nil)", the form expected at the end of the create
// event.
std::string Pointer(const void* p) {
  char text[32];
  std::snprintf(text, sizeof text, "%p", p);
  return text;
}

std::string PluginPath(const char* name) { return std::string(TEST_PLUGIN_DIR) + "/lib" + name + ".so"; }

class VYRPluginDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override { gEvents.clear(); }

  // The error a refused plug-in throws; the test fails when none comes.
  static VYRPluginError Refusal(const std::string& fileName) {
    try {
      VYRPluginDevice device(nullptr, fileName.c_str());
    } catch (const VYRPluginError& e) {
      return e;
    }
    ADD_FAILURE() << fileName << " was not refused";
    // ADD_FAILURE does not leave the function, so some error must still be returned.
    return VYRPluginError(0, "");
  }
};

TEST_F(VYRPluginDeviceTest, DrivesAPluginFromCreateToUnload) {
  int hostInstance = 0;
  auto* device = new VYRPluginDevice(&hostInstance, PluginPath("VYRTESTGOOD").c_str());
  const unsigned char note[] = {0x90, 0x3C, 0x64};
  const unsigned char sysex[] = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
  device->ProcessMessage(note, 3);
  device->ProcessMessage(sysex, 6);
  device->ResetAll();
  device->Task();
  // The host's other operations do not cross the interface.
  EXPECT_EQ(device->NeedFlush(), 0);
  EXPECT_EQ(device->SlowProgChange(), 0);
  EXPECT_FALSE(device->SetSongGain(6, true)) << "a plug-in without VYRP_SetSongGain took a gain";
  // Built while the device is alive, since its address is part of the expected text.
  const std::string created = "create " + Pointer(&hostInstance) + " " + Pointer(device) + " (nil)";
  delete device;
  EXPECT_EQ(gEvents, (std::vector<std::string>{"load", created, "message 90 3c 64",
                                               "message f0 7e 7f 09 01 f7", "reset", "task",
                                               "destroy", "unload"}));
}

TEST_F(VYRPluginDeviceTest, ADllNameIsLookedForAsASharedLibraryOnTheProgramsPath) {
  // The test program's RUNPATH holds the test plug-ins' folder, as the
  // player's holds its own folder.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizer's dlopen searches the RUNPATH of its own library, not the program's";
#endif
  { VYRPluginDevice device(nullptr, "VYRTESTGOOD.DLL"); }
  // Load, create, destroy and unload; the inner braces end the device's life before the count.
  // ASSERT stops here on a wrong count, as front() and back() need a non-empty vector.
  ASSERT_EQ(gEvents.size(), 4u);
  EXPECT_EQ(gEvents.front(), "load");
  EXPECT_EQ(gEvents.back(), "unload");
}

TEST_F(VYRPluginDeviceTest, APluginWithoutTaskIsRefusedBeforeCreate) {
  const VYRPluginError e = Refusal(PluginPath("VYRTESTNOTASK"));
  EXPECT_EQ(e.Code(), kErrNilPointer);
  EXPECT_NE(std::string(e.what()).find("VYRP_Task"), std::string::npos) << e.what();
  // The destructor does not run when a constructor throws, so this unload shows that the library
  // is released on the failure path too.
  EXPECT_EQ(gEvents, (std::vector<std::string>{"load", "unload"}));
}

TEST_F(VYRPluginDeviceTest, ASoundFontForAPluginThatCannotTakeOneRefusesItBeforeCreate) {
  try {
    VYRPluginDevice device(nullptr, PluginPath("VYRTESTGOOD").c_str(), "/usr/share/sounds/sf2/any.sf2");
    ADD_FAILURE() << "a plug-in without VYRP_CreateWithSoundFont took a SoundFont";
  } catch (const VYRPluginError& e) {
    EXPECT_EQ(e.Code(), kErrNilPointer);
    EXPECT_NE(std::string(e.what()).find("cannot be given a SoundFont"), std::string::npos) << e.what();
  }
  EXPECT_EQ(gEvents, (std::vector<std::string>{"load", "unload"}));
}

TEST_F(VYRPluginDeviceTest, CreateResultsCountByTheirLow16Bits) {
  const VYRPluginError e = Refusal(PluginPath("VYRTESTFAIL"));
  EXPECT_EQ(e.Code(), -1);
  ASSERT_EQ(gEvents.size(), 3u);  // no destroy after a failed create
  EXPECT_EQ(gEvents[0], "load");
  // rfind from position 0 matches only a prefix; the addresses that follow differ from run to run.
  EXPECT_EQ(gEvents[1].rfind("create ", 0), 0u);
  EXPECT_EQ(gEvents[2], "unload");

  // The fixture clears the log only between tests, and this one builds a second device.
  gEvents.clear();
  { VYRPluginDevice device(nullptr, PluginPath("VYRTESTHIGH").c_str()); }  // 0x10000 is success
  EXPECT_EQ(gEvents.size(), 4u);
  // The low 16 bits of 0x10000 are 0, so the device was built and later destroyed.
  EXPECT_EQ(gEvents[2], "destroy");
}

TEST_F(VYRPluginDeviceTest, ALibraryThatCannotBeLoadedIsRefusedWithTheLoadersReason) {
  const VYRPluginError missing = Refusal("NOSUCHPLUGIN.DLL");
  EXPECT_EQ(missing.Code(), kErrPluginLoad);
  EXPECT_NE(std::string(missing.what()).find("libNOSUCHPLUGIN.so"), std::string::npos) << missing.what();

  const std::string notALibrary = ::testing::TempDir() + "/vyrp-not-a-library.so";
  // The temporary stream closes at the end of the statement, so the text is written before the
  // load is tried.
  std::ofstream(notALibrary) << "not a library\n";
  const VYRPluginError bad = Refusal(notALibrary);
  EXPECT_EQ(bad.Code(), kErrPluginLoad);
  EXPECT_NE(std::string(bad.what()).find(notALibrary), std::string::npos) << bad.what();
  std::remove(notALibrary.c_str());
  EXPECT_TRUE(gEvents.empty());
}

TEST(VYRPluginDeviceName, MapsDllNamesToSharedLibraries) {
  struct Case {
    const char* given;
    const char* loaded;
  };
  // A ".dll" ending in any case gives way to "lib" and ".so"; a name with a folder, or without
  // that ending, stays as given. "DLL" has no dot, so it is unchanged.
  for (const Case& c : {Case{"VYRQT.DLL", "libVYRQT.so"}, Case{"vyrqt.dll", "libvyrqt.so"},
                        Case{"Other.Dll", "libOther.so"}, Case{"libVYRQT.so", "libVYRQT.so"},
                        Case{"/opt/x/VYRQT.DLL", "/opt/x/VYRQT.DLL"}, Case{"VYRQT", "VYRQT"},
                        Case{"DLL", "DLL"}})
    EXPECT_EQ(VYRPluginDevice::LibraryFileName(c.given), c.loaded) << c.given;
}

}  // namespace
