#pragma once
// An output for runs that play on the virtual clock only to see the lyrics:
// nothing is heard, the messages go nowhere.
#include "output/MIDIDevice.h"

class SilentDevice : public MIDIDevice {
 public:
  void ProcessMessage(const void*, int32_t) override {}
};
