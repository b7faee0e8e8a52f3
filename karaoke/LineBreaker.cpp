#include "karaoke/LineBreaker.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace {

/// The pieces a row may start or end at: the words between spaces, each word
/// wider than room cut into the longest pieces that fit (one unit at least).
std::vector<RowSpan> Pieces(const std::vector<bool>& spaces, const RowWidth& width, double room) {
  std::vector<RowSpan> pieces;
  const int n = static_cast<int>(spaces.size());
  for (int i = 0; i < n;) {
    if (spaces[i]) {
      ++i;
      continue;
    }
    int end = i;
    while (end < n && !spaces[end]) ++end;
    while (i < end) {
      // The widths grow with the piece: the longest one that fits is found by halving.
      int lo = width(i, end) <= room ? end : i + 1, hi = end;
      while (lo < hi) {
        const int mid = lo + (hi - lo + 1) / 2;
        if (width(i, mid) <= room)
          lo = mid;
        else
          hi = mid - 1;
      }
      pieces.push_back({i, lo});
      i = lo;
    }
  }
  return pieces;
}

/// A way to break the first pieces: its rows, the widest of them and the sum
/// of their squared widths (smaller when the rows are more even).
struct Breaking {
  int rows = std::numeric_limits<int>::max();
  double widest = 0;
  double squares = 0;
  int lastStart = -1;  // the piece the last row starts at
};

/// For each piece j, the rows that end with it: (first piece, width), one
/// piece alone always, more while they fit room.
using RowsEnding = std::vector<std::vector<std::pair<int, double>>>;

RowsEnding RowsThatFit(const std::vector<RowSpan>& pieces, const RowWidth& width, double room) {
  RowsEnding rows(pieces.size());
  for (int j = 0; j < static_cast<int>(pieces.size()); ++j)
    for (int i = j; i >= 0; --i) {
      const double w = width(pieces[i].begin, pieces[j].end);
      if (i < j && w > room) break;
      rows[j].push_back({i, w});
    }
  return rows;
}

/// The best breaking of all pieces by better, over rows no wider than most;
/// the keys better compares grow row by row, so the best breaking of each
/// prefix leads to the best of the whole.
template <class Better>
std::vector<Breaking> Best(const RowsEnding& rows, double most, Better better) {
  std::vector<Breaking> best(rows.size() + 1);
  best[0].rows = 0;
  for (size_t j = 0; j < rows.size(); ++j)
    for (const auto& [i, w] : rows[j]) {
      const Breaking& before = best[i];
      if (before.rows == std::numeric_limits<int>::max() || w > most) continue;
      const Breaking candidate{before.rows + 1, std::max(before.widest, w), before.squares + w * w, i};
      if (better(candidate, best[j + 1])) best[j + 1] = candidate;
    }
  return best;
}

}  // namespace

std::vector<RowSpan> BreakLine(const std::vector<bool>& spaces, const RowWidth& width, double room) {
  const int n = static_cast<int>(spaces.size());
  if (width(0, n) <= room) return {{0, n}};
  const std::vector<RowSpan> pieces = Pieces(spaces, width, room);
  if (pieces.empty()) return {};
  const RowsEnding rows = RowsThatFit(pieces, width, room);
  // First the fewest rows and the narrowest widest row; then, within that
  // width, the most even rows.
  const double widest = Best(rows, std::numeric_limits<double>::infinity(), [](const Breaking& a, const Breaking& b) {
                          return std::pair(a.rows, a.widest) < std::pair(b.rows, b.widest);
                        }).back().widest;
  const std::vector<Breaking> best = Best(rows, widest, [](const Breaking& a, const Breaking& b) {
    return std::pair(a.rows, a.squares) < std::pair(b.rows, b.squares);
  });
  std::vector<RowSpan> broken;
  for (int end = static_cast<int>(pieces.size()); end > 0; end = best[end].lastStart)
    broken.push_back({pieces[best[end].lastStart].begin, pieces[end - 1].end});
  std::reverse(broken.begin(), broken.end());
  return broken;
}
