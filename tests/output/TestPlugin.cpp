// A small plug-in for the host's tests, built in several variants: its events
// go to VyrTestPluginEvent, which the test program exports.
#include <cstdio>
#include <string>

#include "output/VYRPlugin.h"

// Defined in the test program, not here; the loader binds it when the plug-in is loaded.
extern "C" void VyrTestPluginEvent(const char* event);

#define TEST_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Runs while the library is being loaded, before the host can call any entry point, so "load"
// comes first even for a plug-in that is then refused.
__attribute__((constructor)) void Loaded() { VyrTestPluginEvent("load"); }
__attribute__((destructor)) void Unloaded() { VyrTestPluginEvent("unload"); }

// Only its address matters: it shows in VYRP_Destroy whether the host kept pluginData.
int gPluginObject;

}  // namespace

TEST_EXPORT int VYRP_Create(VYRP* instance) {
  char text[96];
  std::snprintf(text, sizeof text, "create %p %p %p", instance->hInstance, instance->applicationData,
                instance->pluginData);
  VyrTestPluginEvent(text);
  // Success is judged by the low 16 bits: 0x10000 sets the object, -1 does not.
  if (TEST_PLUGIN_CREATE_RESULT == 0 || (TEST_PLUGIN_CREATE_RESULT & 0xFFFF) == 0)
    instance->pluginData = &gPluginObject;
  return TEST_PLUGIN_CREATE_RESULT;
}

TEST_EXPORT void VYRP_Destroy(VYRP* instance) {
  VyrTestPluginEvent(instance->pluginData == &gPluginObject ? "destroy" : "destroy without object");
  instance->pluginData = nullptr;
}

TEST_EXPORT void VYRP_ProcessMessage(VYRP*, void* dataPtr, int32_t dataLen) {
  std::string text = "message";
  for (int32_t i = 0; i < dataLen; ++i) {
    char byte[4];
    // A space, two hex digits and the terminating zero fill the four bytes exactly.
    std::snprintf(byte, sizeof byte, " %02x", static_cast<const unsigned char*>(dataPtr)[i]);
    text += byte;
  }
  VyrTestPluginEvent(text.c_str());
}

TEST_EXPORT void VYRP_ResetAll(VYRP*) { VyrTestPluginEvent("reset"); }

#ifndef TEST_PLUGIN_WITHOUT_TASK
TEST_EXPORT void VYRP_Task(VYRP*) { VyrTestPluginEvent("task"); }
#endif
