// The lyric line breaker on a table of lines, measured in cells (the
// terminal's measure) and in widths that differ by character (as pixels do).
#include "karaoke/LineBreaker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<bool> Spaces(const std::string& line) {
  std::vector<bool> spaces;
  for (char c : line) spaces.push_back(c == ' ');
  return spaces;
}

std::vector<std::string> Rows(const std::string& line, const RowWidth& width, double room) {
  std::vector<std::string> rows;
  for (const RowSpan& row : BreakLine(Spaces(line), width, room))
    rows.push_back(line.substr(size_t(row.begin), size_t(row.end - row.begin)));
  return rows;
}

struct Case {
  const char* what;
  std::string line;
  double room;
  std::vector<std::string> rows;
};

TEST(LineBreaker, BreaksInCellsIntoTheFewestRowsThenTheMostEven) {
  const RowWidth cells = [](int from, int to) { return double(to - from); };
  const Case cases[] = {
      {"fits", "hello world", 11, {"hello world"}},
      {"only its trailing spaces overflow: one row", "find true love that will last forever ", 37,
       {"find true love that will last forever"}},
      {"two rows, the break nearest the middle", "Twinkle, twinkle, little star, how I wonder what you are", 40,
       {"Twinkle, twinkle, little star,", "how I wonder what you are"}},
      // Filling rows as far as they go gives 24, 23 and 15 characters; the
      // same widest row (24) is kept with rows of 16, 22 and 24.
      {"three rows, as even as the widest allows", "Word of God, and in-ward Light, wake my spi-rit, clear my sight.",
       24, {"Word of God, and", "in-ward Light, wake my", "spi-rit, clear my sight."}},
      {"even rows tie: the earlier row takes more", "la la la", 6, {"la la", "la"}},
      {"spaces at the ends and doubled between", "  la  la  la  ", 5, {"la", "la", "la"}},
      {"a word wider than the room stands on rows of its own, cut where the room ends",
       "sing supercalifragilisticexpialidocious now", 17, {"sing", "supercalifragilis", "ticexpialidocious", "now"}},
      {"the last piece of a cut word shares its row", "go abcdefgh to", 6, {"go", "abcdef", "gh to"}},
      {"no space at all", "abcdefghij", 4, {"abcd", "efgh", "ij"}},
      {"spaces alone have no row to show", "      ", 3, {}},
      {"empty", "", 3, {""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Rows(c.line, cells, c.room), c.rows);
  }
}

TEST(LineBreaker, MeasuresWithTheWidthItIsGiven) {
  // Wide capitals and narrow i's, as a proportional font draws them.
  const auto proportional = [](const std::string& line) {
    return RowWidth([line](int from, int to) {
      double w = 0;
      for (int i = from; i < to; ++i) w += line[i] == 'W' ? 3 : line[i] == 'i' ? 0.5 : 1;
      return w;
    });
  };
  const Case cases[] = {
      // In cells "WWWW iiii" (9) fits 14; drawn it is 15 wide.
      {"the break follows the widths, not the characters", "WWWW iiii ii ii ii ii", 14, {"WWWW", "iiii ii ii ii ii"}},
      {"fits by its widths though it has more characters than the room", "iiiiiiii iiii", 8, {"iiiiiiii iiii"}},
      {"a wide word cut where its widths reach the room", "WWWWW", 7, {"WW", "WW", "W"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Rows(c.line, proportional(c.line), c.room), c.rows);
  }
}

}  // namespace
