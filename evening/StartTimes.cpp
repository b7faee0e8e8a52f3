/*
 * Carries one running start time through the lengths, storing it before each step, so the last
 * length never affects the result.
 */
#include "evening/StartTimes.h"

namespace evening {

std::vector<std::optional<int64_t>> StartTimes(int64_t firstInMs, const std::vector<int64_t>& lengthsMs,
                                               int64_t pauseMs) {
  std::vector<std::optional<int64_t>> starts;
  starts.reserve(lengthsMs.size());
  std::optional<int64_t> start = firstInMs;
  for (const int64_t length : lengthsMs) {
    starts.push_back(start);
    // From 0 with a pause of 1000, lengths 5000, -1, 3000 give 0, 6000, none; once empty, start
    // stays empty.
    if (start && length >= 0)
      *start += length + pauseMs;
    else
      start.reset();
  }
  return starts;
}

}  // namespace evening
