#pragma once
// Which of the messages a plain General MIDI song leaves out a song uses:
// those the plug-in once narrowed and now passes as written.
#include <array>

#include "song/IndSong.h"

enum MessageKind {
  kChannelPressure,
  kKeyPressure,
  kBankVariation,    // bank select MSB or LSB other than 0
  kFineController,   // controllers 32-63
  kParameter,        // RPN or NRPN selected
  kReset,            // GS or XG reset
  kGsDrumPart,
  kMessageKinds
};

/// The kind's name as the benchmark prints it.
const char* MessageKindName(MessageKind kind);

/// How many messages of each kind song holds.
using MessageUses = std::array<int, kMessageKinds>;
MessageUses UsesOf(const IndSong& song);
