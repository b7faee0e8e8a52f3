#pragma once
// A stand-in for the synthesizer calls of QTMusic.h that records each call, so
// that the note-channel device can be checked call by call.
#include <cstdint>
#include <string>
#include <vector>

#include "plugin_qt/QTMusic.h"

namespace recording {

/// One synthesizer call: its name, the note channel's index (-1 for none) and
/// up to three numbers, in the order of the call's arguments.
struct Call {
  std::string name;
  int channel = -1;
  std::vector<int32_t> args;
  bool operator==(const Call&) const = default;
};

/// Failures to play back: a start error, no allocator, channels granted.
struct Faults {
  OSErr initError = 0;
  bool noAllocator = false;
  int channelsGranted = 16;
};

std::vector<Call>& Calls();
Faults& Inject();
/// Forgets the calls and the faults.
void Reset();
/// The calls named name, in order.
std::vector<Call> CallsNamed(const std::string& name);

void PrintTo(const Call& call, std::ostream* os);

}  // namespace recording
