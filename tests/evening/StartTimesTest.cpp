// When each waiting song starts, from the lengths and the pause.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "evening/StartTimes.h"

namespace {

using Starts = std::vector<std::optional<int64_t>>;

struct Case {
  int64_t firstInMs;
  std::vector<int64_t> lengthsMs;
  int64_t pauseMs;
  Starts starts;
};

TEST(StartTimes, AddLengthsAndPausesUntilALengthIsUnknown) {
  const Case cases[] = {
      {0, {}, 2000, {}},
      {1500, {183250}, 2000, {1500}},
      {1500, {183250, 61999, 1}, 2000, {1500, 186750, 250749}},
      {0, {1000, 1000, 1000}, 0, {0, 1000, 2000}},
      // After a song of unknown length nothing can be said.
      {500, {60000, -1, 30000, 30000}, 4000, {500, 64500, std::nullopt, std::nullopt}},
      {500, {-1, 30000}, 4000, {500, std::nullopt}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(evening::StartTimes(c.firstInMs, c.lengthsMs, c.pauseMs), c.starts) << c.lengthsMs.size();
}

}  // namespace
