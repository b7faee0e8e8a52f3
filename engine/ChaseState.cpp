/*
 * Folds a song's events, one at a time, into the latest value of each setting, then turns those
 * values back into MIDI bytes. Take files an event under its channel, passing control changes on
 * to Controller; AppendMessages gathers the items that Items builds per channel and sorts them by
 * position. Events must arrive in playing order, because a new value replaces the old one without
 * comparing positions. The tempo yields no message and is read through Tempo.
 */
#include "engine/ChaseState.h"

#include <algorithm>
#include <utility>

#include "midi/MidiVocabulary.h"

namespace chase {
namespace {
constexpr uint8_t kBankMsb = 0, kBankLsb = 32, kDataEntryMsb = 6, kDataEntryLsb = 38;
constexpr uint8_t kNrpnLsb = 98, kNrpnMsb = 99, kRpnLsb = 100, kRpnMsb = 101;
// Modulation, volume, balance, pan, expression, sustain, reverb and chorus depth.
constexpr uint8_t kShapingControllers[State::kShapingCount] = {1, 7, 8, 10, 11, 64, 91, 93};
}  // namespace

/// Messages sent together at the position of the value they restore.
struct State::Item {
  Pos pos;
  std::vector<uint8_t> bytes;  // whole messages back to back
};

bool State::IsRpnSelected(const Channel& c, int* number) {
  // The selection made last decides between registered and non-registered.
  const Pos rpn = std::max(c.rpnMsb.pos, c.rpnLsb.pos), nrpn = std::max(c.nrpnMsb.pos, c.nrpnLsb.pos);
  if (!rpn.Known() || rpn < nrpn) return false;
  // Both halves must have been sent and the MSB must be 0, so after the null selection 127/127
  // data entries are not recorded.
  if (!c.rpnMsb.pos.Known() || !c.rpnLsb.pos.Known() || c.rpnMsb.value != 0) return false;
  *number = c.rpnLsb.value;
  // rpnData has slots 0 to 5: a selected parameter 6 gives false here, which keeps the callers'
  // index in range.
  return *number < kChasedRpns;
}

void State::Controller(Channel& c, Pos p, uint8_t id, uint8_t v) {
  int rpn;
  switch (id) {
    case kBankMsb: c.bankMsb.Set(p, v); return;
    case kBankLsb: c.bankLsb.Set(p, v); return;
    case kRpnMsb: c.rpnMsb.Set(p, v); return;
    case kRpnLsb: c.rpnLsb.Set(p, v); return;
    case kNrpnMsb: c.nrpnMsb.Set(p, v); return;
    case kNrpnLsb: c.nrpnLsb.Set(p, v); return;
    // A data entry belongs to whatever is selected at this moment, so it is filed under that
    // number now; one meant for a non-registered parameter is dropped.
    case kDataEntryMsb:
      if (IsRpnSelected(c, &rpn)) c.rpnData[rpn].Set(p, v);
      return;
    case kDataEntryLsb:
      if (IsRpnSelected(c, &rpn)) c.rpnDataLsb[rpn].Set(p, v);
      return;
    default:
      break;
  }
  for (int i = 0; i < kShapingCount; ++i)
    if (kShapingControllers[i] == id) c.controllers[i].Set(p, v);
}

void State::Take(Pos p, const Event& e) {
  // Tested before the channel is taken, since the low nibble of 0xFF would pass for channel 15.
  if (e.status == 0xFF) {
    mTempo = e.tempo;
    return;
  }
  Channel& c = mChannels[e.status & 0x0F];
  switch (MsgFromStatus(e.status)) {
    case 0xB:
      Controller(c, p, e.data0, e.data1);
      break;
    case 0xC:
      c.program.Set(p, e.data0);
      // Copies, so that a bank change after this program does not alter the bank sent with it.
      c.bankMsbAtProgram = c.bankMsb;
      c.bankLsbAtProgram = c.bankLsb;
      break;
    case 0xD:
      c.pressure.Set(p, e.data0);
      break;
    case 0xE:
      c.bend.Set(p, e.data0, e.data1);
      break;
    default:
      break;
  }
}

void State::Items(int ch, std::vector<Item>& out) const {
  const Channel& c = mChannels[ch];
  const uint8_t cc = uint8_t(0xB0 | ch);
  auto add = [&](Pos pos, std::vector<uint8_t> bytes) { out.push_back({pos, std::move(bytes)}); };

  for (int i = 0; i < kShapingCount; ++i)
    if (c.controllers[i].pos.Known()) add(c.controllers[i].pos, {cc, kShapingControllers[i], c.controllers[i].value});
  // A bank chosen before the last program goes out with it; one chosen after
  // waits for a program change still to come.
  for (const Value* bank : {&c.bankMsb, &c.bankLsb}) {
    // Bank MSB 1 at date 0, program 5 at 10 and bank MSB 2 at 20 give, on channel 0, B0 00 01 C0
    // 05 placed at 10 and B0 00 02 placed at 20.
    if (bank->pos.Known() && (!c.program.pos.Known() || c.program.pos < bank->pos))
      add(bank->pos, {cc, bank == &c.bankMsb ? kBankMsb : kBankLsb, bank->value});
  }
  if (c.program.pos.Known()) {
    std::vector<uint8_t> bytes;
    if (c.bankMsbAtProgram.pos.Known()) bytes.insert(bytes.end(), {cc, kBankMsb, c.bankMsbAtProgram.value});
    if (c.bankLsbAtProgram.pos.Known()) bytes.insert(bytes.end(), {cc, kBankLsb, c.bankLsbAtProgram.value});
    bytes.insert(bytes.end(), {uint8_t(0xC0 | ch), c.program.value});
    add(c.program.pos, bytes);
  }
  if (c.bend.pos.Known()) add(c.bend.pos, {uint8_t(0xE0 | ch), c.bend.value, c.bend.value2});
  if (c.pressure.pos.Known()) add(c.pressure.pos, {uint8_t(0xD0 | ch), c.pressure.value});
  for (int rpn = 0; rpn < kChasedRpns; ++rpn) {
    if (!c.rpnData[rpn].pos.Known()) continue;
    // Each setting carries its own selection, because sorting may put another parameter's messages
    // right before it.
    std::vector<uint8_t> bytes{cc, kRpnMsb, 0, cc, kRpnLsb, uint8_t(rpn), cc, kDataEntryMsb, c.rpnData[rpn].value};
    Pos pos = c.rpnData[rpn].pos;
    if (c.rpnDataLsb[rpn].pos.Known()) {
      bytes.insert(bytes.end(), {cc, kDataEntryLsb, c.rpnDataLsb[rpn].value});
      pos = std::max(pos, c.rpnDataLsb[rpn].pos);
    }
    add(pos, bytes);
  }
  // The selection as the song left it, so that later data entries reach the
  // parameter they were written for.
  const Pos rpnPos = std::max(c.rpnMsb.pos, c.rpnLsb.pos), nrpnPos = std::max(c.nrpnMsb.pos, c.nrpnLsb.pos);
  const bool registered = nrpnPos < rpnPos;
  std::vector<uint8_t> selection;
  for (const auto& [value, id] : {std::pair{registered ? &c.rpnMsb : &c.nrpnMsb, registered ? kRpnMsb : kNrpnMsb},
                                  std::pair{registered ? &c.rpnLsb : &c.nrpnLsb, registered ? kRpnLsb : kNrpnLsb}})
    if (value->pos.Known()) selection.insert(selection.end(), {cc, id, value->value});
  // A data entry recorded after this selection sorts behind it but selects the same parameter
  // again, so the song's last selection is in force at the end either way.
  if (!selection.empty()) add(std::max(rpnPos, nrpnPos), selection);
}

void State::AppendMessages(std::vector<uint8_t>& out) const {
  std::vector<Item> items;
  for (int ch = 0; ch < 16; ++ch) Items(ch, items);
  // Items arrive channel by channel; sorting interleaves the channels, moving each item as a whole
  // so that a program stays with its bank.
  std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.pos < b.pos; });
  for (const Item& item : items) out.insert(out.end(), item.bytes.begin(), item.bytes.end());
}
}  // namespace chase
