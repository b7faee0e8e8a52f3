// The plug-in's five entry points and the three optional ones: the only names
// the library makes visible.
#include <new>

#include "output/VYRPlugin.h"
#include "plugin_qt/NewQTDevice.h"
#include "plugin_qt/QTMusic.h"

#define VYRP_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

NewQTDevice* Device(VYRP* instance) { return static_cast<NewQTDevice*>(instance->pluginData); }

}  // namespace

VYRP_EXPORT int VYRP_CreateWithSoundFont(VYRP* instance, const char* soundFontPath) {
  // No exception crosses the C boundary: the host cannot catch the library's types.
  try {
    instance->pluginData = new (std::nothrow) NewQTDevice(instance->hInstance, 0, soundFontPath);
  } catch (...) {
    return -1;  // the code itself is not passed on
  }
  return instance->pluginData ? 0 : -1;
}

VYRP_EXPORT int VYRP_Create(VYRP* instance) { return VYRP_CreateWithSoundFont(instance, nullptr); }

VYRP_EXPORT void VYRP_Destroy(VYRP* instance) {
  if (!instance->pluginData) return;
  try {
    delete Device(instance);
  } catch (...) {
  }
  instance->pluginData = nullptr;
}

// The host cannot catch the plug-in's errors (their type is private to the
// library), so a message the device refuses ends here, like any failure of
// the synthesizer while playing.
VYRP_EXPORT void VYRP_ProcessMessage(VYRP* instance, void* dataPtr, int32_t dataLen) {
  try {
    Device(instance)->ProcessMessage(dataPtr, dataLen);
  } catch (...) {
  }
}

VYRP_EXPORT void VYRP_ResetAll(VYRP* instance) {
  try {
    Device(instance)->ResetAll();
  } catch (...) {
  }
}

VYRP_EXPORT void VYRP_Task(VYRP* instance) {
  try {
    Device(instance)->Task();
  } catch (...) {
  }
}

VYRP_EXPORT int VYRP_SetSongGain(VYRP* instance, double gainDb, int glide) {
  const NewQTDevice* device = Device(instance);
  if (!device || !device->Allocator()) return -1;
  return NASetSongGain(device->Allocator(), gainDb, glide != 0) == 0 ? 0 : -1;
}

VYRP_EXPORT int VYRP_OutputLost(VYRP* instance) {
  const NewQTDevice* device = Device(instance);
  return device && device->Allocator() && QTMLOutputLost(device->Allocator()) ? 1 : 0;
}
