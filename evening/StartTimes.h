#pragma once
// When the waiting songs of an evening start, from the songs' lengths and the
// pause between them.
#include <cstdint>
#include <optional>
#include <vector>

namespace evening {

/// The start of each song in milliseconds from now: the first at firstInMs,
/// each following one when the one before has played its length and the
/// pause has passed. A length below 0 is unknown: the songs from the one
/// after it on have no start.
std::vector<std::optional<int64_t>> StartTimes(int64_t firstInMs, const std::vector<int64_t>& lengthsMs,
                                               int64_t pauseMs);

}  // namespace evening
