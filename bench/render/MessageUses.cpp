/*
 * Counts, in one pass over a song's tracks, the messages of each kind, telling system exclusives
 * apart by their leading bytes and controllers by number and value.
 */
#include "bench/render/MessageUses.h"

#include <cstdint>
#include <initializer_list>

#include "song/TrackCursor.h"

namespace {

// Roland's GS or Yamaha's XG system exclusive, device numbers ignored; data
// may or may not begin with its 0xF0.
bool Matches(const uint8_t* data, int len, std::initializer_list<int> pattern) {
  if (len > 0 && data[0] == 0xF0) ++data, --len;
  // Only the beginning has to match: longer data passes, shorter data does not, and a negative
  // entry stands for any byte.
  if (len < static_cast<int>(pattern.size())) return false;
  int i = 0;
  for (int want : pattern) {
    if (want >= 0 && data[i] != want) return false;
    ++i;
  }
  return true;
}

}  // namespace

const char* MessageKindName(MessageKind kind) {
  static const char* const names[kMessageKinds] = {"channel pressure", "key pressure", "bank variation",
                                                   "controller 32-63", "RPN/NRPN",     "GS/XG reset",
                                                   "GS drum part"};
  return names[kind];
}

MessageUses UsesOf(const IndSong& song) {
  MessageUses uses{};
  for (int16_t t = 0; t < song.GetNumTracks(); ++t) {
    const IndTrack* track = song.GetTrack(t);
    if (!track) continue;
    for (TrackCursor c(*track); !c.AtEnd(); c.Next()) {
      const MEvent& e = c.Event();
      const uint8_t* d = e.DataPtr();
      const int len = e.mDataLen;
      if (e.mStatus == 0xF0) {
        // -1: any device number; GS drum part: address 40 1x 15.
        uses[kReset] += Matches(d, len, {0x41, -1, 0x42, 0x12, 0x40, 0x00, 0x7F}) ||
                        Matches(d, len, {0x43, -1, 0x4C, 0x00, 0x00, 0x7E});
        // The wildcard lets any address byte through, so its high half is checked here: 0x13
        // passes, 0x40 does not. A leading 0xF0 moves that byte from index 5 to 6.
        uses[kGsDrumPart] += Matches(d, len, {0x41, -1, 0x42, 0x12, 0x40, -1, 0x15}) && len >= 7 &&
                             (d[d[0] == 0xF0 ? 6 : 5] & 0xF0) == 0x10;
        continue;
      }
      const int kind = e.mStatus & 0xF0;
      if (kind == 0xD0) ++uses[kChannelPressure];
      if (kind == 0xA0) ++uses[kKeyPressure];
      if (kind != 0xB0 || len < 2) continue;
      const int controller = d[0], value = d[1];
      // Kinds can overlap: controller 32 with value 1 counts here and as a fine controller.
      uses[kBankVariation] += (controller == 0 || controller == 32) && value != 0;
      uses[kFineController] += controller >= 32 && controller <= 63;
      // A value of 127 is left out because it deselects the parameter; choosing one by both its
      // controllers counts twice.
      uses[kParameter] += controller >= 98 && controller <= 101 && value != 127;
    }
  }
  return uses;
}
