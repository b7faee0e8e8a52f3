#pragma once
// The queries' bodies, for callers that already hold the engine lock.
#include <cstdint>

namespace locked {
int16_t Playing();
int16_t Paused();
void GetPositionAndLength(int32_t* pos, int32_t* total);
/// Raises tempos below 1000 us per quarter note to 1000.
void SetTempo(int32_t tempo);
int32_t GetTempo();
}  // namespace locked
