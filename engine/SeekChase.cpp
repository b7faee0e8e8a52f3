/*
 * Sets the engine's tempo, then walks the packed chase bytes and sends them one message at a time.
 */
#include "engine/SeekChase.h"

#include <cstddef>
#include <cstdint>

#include "engine/ChaseIndex.h"
#include "engine/EngineQueries.h"
#include "engine/EngineRouting.h"
#include "engine/IndReader.h"
#include "midi/MidiVocabulary.h"

void ChaseSongState(const ChaseIndex& index, IndReader& reader) {
  ChaseMessages chase = index.At(reader);
  locked::SetTempo(chase.tempo);
  reader.DisableRunningStatus();
  for (size_t at = 0; at < chase.bytes.size();) {
    const uint8_t status = chase.bytes[at];
    // Program change and channel pressure carry one data byte, the others two: C0 05 B0 07 64
    // steps by 2, then 3.
    const int32_t len = MsgFromStatus(status) == 0xC || MsgFromStatus(status) == 0xD ? 1 : 2;
    DirectProcessEvent(status, chase.bytes.data() + at + 1, len);
    at += size_t(len) + 1;
  }
}
