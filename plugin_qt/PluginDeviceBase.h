#pragma once
// The base of the plug-in's device: the same slots as the player's MIDIDevice
// (output/MIDIDevice.h), in the same order, with the same default behaviour,
// under a name of its own. No class object crosses between the player and the
// plug-in (only the VYRP_ functions do), so each compiles its own.
#include <cstdint>

class PluginDeviceBase {
 public:
  virtual ~PluginDeviceBase() = default;
  /// Emits one complete message: status byte first, dataLen counting every byte.
  virtual void ProcessMessage(const void* dataPtr, int32_t dataLen) = 0;
  /// True while messages are held back undelivered.
  virtual bool NeedFlush() { return false; }
  virtual void Flush() {}
  virtual void MakeDefaultConnections() {}
  /// True when program changes are slow and should be prepared ahead.
  virtual bool SlowProgChange() { return false; }
  virtual void PreallocPart(int16_t chan, int16_t prog) { (void)chan, (void)prog; }
  /// Returns every channel to its initial state.
  virtual void ResetAll() {}
  /// Processing time, once per pass of the host's background task.
  virtual void Task() {}
};
