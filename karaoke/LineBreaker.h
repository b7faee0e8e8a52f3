#pragma once
// The one rule that breaks a lyric line too wide for its room, for the karaoke
// window (in pixels) and the terminal (in cells) alike, so that a line breaks
// the same way on both: the fewest rows that fit, then rows as even as the
// words allow (the widest as narrow as it can be, then the rest as near its
// width), broken at spaces. A word wider than the room stands on rows of its
// own, cut where the room ends.
#include <functional>
#include <vector>

/// Rows are ranges of the line's units (characters or cells), spaces at a
/// break left out of both rows.
struct RowSpan {
  int begin;
  int end;
  bool operator==(const RowSpan&) const = default;
};

/// The width of units [from, to) of the line shown on one row; it never
/// shrinks as the range grows.
using RowWidth = std::function<double(int from, int to)>;

/// The rows of a line of spaces.size() units (true where a unit is a space)
/// in room: the whole line as one row when it fits, else rows as the rule
/// above says, none of them blank (so none for a line of spaces alone).
std::vector<RowSpan> BreakLine(const std::vector<bool>& spaces, const RowWidth& width, double room);
