#include "engine/SeekChase.h"

#include <algorithm>
#include <cstdint>
#include <tuple>
#include <vector>

#include "engine/EngineQueries.h"
#include "engine/EngineRouting.h"
#include "engine/IndReader.h"
#include "midi/MidiVocabulary.h"
#include "song/IndSong.h"
#include "song/TempoMap.h"
#include "song/TrackCursor.h"

namespace {
constexpr uint8_t kBankMsb = 0, kBankLsb = 32, kDataEntryMsb = 6, kDataEntryLsb = 38;
constexpr uint8_t kNrpnLsb = 98, kNrpnMsb = 99, kRpnLsb = 100, kRpnMsb = 101;
// Modulation, volume, balance, pan, expression, sustain, reverb and chorus depth.
constexpr uint8_t kShapingControllers[] = {1, 7, 8, 10, 11, 64, 91, 93};
// Registered parameters 0/0 to 0/5: bend range, fine and coarse tuning, tuning
// program and bank, modulation depth range.
constexpr int kChasedRpns = 6;

/// Where an event stands in the engine's playing order.
struct Pos {
  int32_t date = -1;
  int16_t track = 0;
  int32_t index = 0;
  bool operator<(const Pos& o) const {
    return std::tie(date, track, index) < std::tie(o.date, o.track, o.index);
  }
  bool Known() const { return date >= 0; }
};

struct Value {
  Pos pos;
  uint8_t value = 0;
  uint8_t value2 = 0;  // pitch bend's second byte
  void Set(Pos p, uint8_t v, uint8_t v2 = 0) {
    pos = p;
    value = v;
    value2 = v2;
  }
};

struct ChannelState {
  Value controllers[sizeof kShapingControllers];
  Value bankMsb, bankLsb, program, bend;
  Value bankMsbAtProgram, bankLsbAtProgram;  // the bank the program was chosen from
  Value rpnMsb, rpnLsb, nrpnMsb, nrpnLsb;    // the parameter selection
  Value rpnData[kChasedRpns], rpnDataLsb[kChasedRpns];
};

/// Messages sent together at the position of the value they restore.
struct Item {
  Pos pos;
  std::vector<uint8_t> bytes;  // whole messages back to back
};

class Chase {
 public:
  /// One event, in playing order: every event given before it comes earlier.
  void Take(Pos p, const MEvent& e);
  void Send() const;
  int32_t Tempo() const { return mTempo; }

 private:
  void Controller(ChannelState& c, Pos p, uint8_t id, uint8_t v);
  void Items(int ch, std::vector<Item>& out) const;

  ChannelState mChannels[16];
  int32_t mTempo = kDefaultTempo;
};

bool IsRpnSelected(const ChannelState& c, int* number) {
  // The selection made last decides between registered and non-registered.
  const Pos rpn = std::max(c.rpnMsb.pos, c.rpnLsb.pos), nrpn = std::max(c.nrpnMsb.pos, c.nrpnLsb.pos);
  if (!rpn.Known() || rpn < nrpn) return false;
  if (!c.rpnMsb.pos.Known() || !c.rpnLsb.pos.Known() || c.rpnMsb.value != 0) return false;
  *number = c.rpnLsb.value;
  return *number < kChasedRpns;
}

void Chase::Controller(ChannelState& c, Pos p, uint8_t id, uint8_t v) {
  int rpn;
  switch (id) {
    case kBankMsb: c.bankMsb.Set(p, v); return;
    case kBankLsb: c.bankLsb.Set(p, v); return;
    case kRpnMsb: c.rpnMsb.Set(p, v); return;
    case kRpnLsb: c.rpnLsb.Set(p, v); return;
    case kNrpnMsb: c.nrpnMsb.Set(p, v); return;
    case kNrpnLsb: c.nrpnLsb.Set(p, v); return;
    case kDataEntryMsb:
      if (IsRpnSelected(c, &rpn)) c.rpnData[rpn].Set(p, v);
      return;
    case kDataEntryLsb:
      if (IsRpnSelected(c, &rpn)) c.rpnDataLsb[rpn].Set(p, v);
      return;
    default:
      break;
  }
  for (size_t i = 0; i < sizeof kShapingControllers; ++i)
    if (kShapingControllers[i] == id) c.controllers[i].Set(p, v);
}

void Chase::Take(Pos p, const MEvent& e) {
  const unsigned char* d = e.DataPtr();
  if (e.mStatus == 0xFF) {
    if (const int32_t value = tempo::SetTempoValue(d, e.mDataLen); value > 0) mTempo = value;
    return;
  }
  ChannelState& c = mChannels[e.mStatus & 0x0F];
  switch (MsgFromStatus(e.mStatus)) {
    case 0xB:
      if (e.mDataLen == 2) Controller(c, p, d[0] & 0x7F, d[1] & 0x7F);
      break;
    case 0xC:
      if (e.mDataLen != 1) break;
      c.program.Set(p, d[0] & 0x7F);
      c.bankMsbAtProgram = c.bankMsb;
      c.bankLsbAtProgram = c.bankLsb;
      break;
    case 0xE:
      if (e.mDataLen == 2) c.bend.Set(p, d[0] & 0x7F, d[1] & 0x7F);
      break;
    default:
      break;
  }
}

void Chase::Items(int ch, std::vector<Item>& out) const {
  const ChannelState& c = mChannels[ch];
  const uint8_t cc = uint8_t(0xB0 | ch);
  auto add = [&](Pos pos, std::vector<uint8_t> bytes) { out.push_back({pos, std::move(bytes)}); };

  for (size_t i = 0; i < sizeof kShapingControllers; ++i)
    if (c.controllers[i].pos.Known()) add(c.controllers[i].pos, {cc, kShapingControllers[i], c.controllers[i].value});
  // A bank chosen before the last program goes out with it; one chosen after
  // waits for a program change still to come.
  for (const Value* bank : {&c.bankMsb, &c.bankLsb}) {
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
  for (int rpn = 0; rpn < kChasedRpns; ++rpn) {
    if (!c.rpnData[rpn].pos.Known()) continue;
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
  if (!selection.empty()) add(std::max(rpnPos, nrpnPos), selection);
}

void Chase::Send() const {
  std::vector<Item> items;
  for (int ch = 0; ch < 16; ++ch) Items(ch, items);
  std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.pos < b.pos; });
  for (const Item& item : items) {
    std::vector<uint8_t> bytes = item.bytes;
    for (size_t at = 0; at < bytes.size();) {
      const uint8_t status = bytes[at];
      const int32_t len = MsgFromStatus(status) == 0xC ? 1 : 2;
      DirectProcessEvent(status, bytes.data() + at + 1, len);
      at += size_t(len) + 1;
    }
  }
}
}  // namespace

void ChaseSongState(const IndSong& song, IndReader& reader) {
  // Every event before the cursors, in the order the engine would have played them.
  std::vector<std::pair<Pos, MEvent>> before;
  for (int16_t t = 0; t < song.GetNumTracks(); ++t) {
    const IndTrack* track = song.GetTrack(t);
    if (!track) continue;
    const int32_t end = reader.IsTrackEnded(t) ? track->mNEvents : reader.GetTrackPosition(t);
    for (TrackCursor c(*track); c.Index() < end; c.Next()) {
      const MEvent& e = c.Event();
      const unsigned char kind = MsgFromStatus(e.mStatus);
      if (e.mStatus == 0xFF || kind == 0xB || kind == 0xC || kind == 0xE)
        before.push_back({Pos{e.mDate, t, c.Index()}, e});
    }
  }
  std::sort(before.begin(), before.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  Chase chase;
  for (const auto& [pos, e] : before) chase.Take(pos, e);
  locked::SetTempo(chase.Tempo());
  reader.DisableRunningStatus();
  chase.Send();
}
