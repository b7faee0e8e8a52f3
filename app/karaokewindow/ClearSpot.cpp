#include "app/karaokewindow/ClearSpot.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

int64_t Gap(int aLow, int aHigh, int bLow, int bHigh) { return std::max({0, bLow - aHigh - 1, aLow - bHigh - 1}); }

}  // namespace

std::optional<QPoint> ClearSpot(const QSize& size, const QRect& near, const std::vector<QRect>& avoid,
                                const QRect& area) {
  // The places tried touch, on each axis, an edge of the area or of a window
  // to avoid, or line up with near: the free places beside each window and
  // in the area's corners, a few dozen in all.
  std::vector<int> xs{area.left(), area.right() + 1 - size.width(), near.left()};
  std::vector<int> ys{area.top(), area.bottom() + 1 - size.height(), near.top()};
  for (const QRect& r : avoid) {
    xs.insert(xs.end(), {r.right() + 1, r.left() - size.width()});
    ys.insert(ys.end(), {r.bottom() + 1, r.top() - size.height()});
  }
  std::optional<QPoint> best;
  int64_t bestGap = std::numeric_limits<int64_t>::max(), bestCentres = bestGap;
  for (const int x : xs)
    for (const int y : ys) {
      const QRect spot(QPoint(x, y), size);
      if (!area.contains(spot) ||
          std::any_of(avoid.begin(), avoid.end(), [&](const QRect& r) { return r.intersects(spot); }))
        continue;
      const int64_t gx = Gap(spot.left(), spot.right(), near.left(), near.right());
      const int64_t gy = Gap(spot.top(), spot.bottom(), near.top(), near.bottom());
      const QPoint d = spot.center() - near.center();
      const int64_t gap = gx * gx + gy * gy;
      const int64_t centres = int64_t(d.x()) * d.x() + int64_t(d.y()) * d.y();
      if (gap < bestGap || (gap == bestGap && centres < bestCentres)) {
        best = spot.topLeft();
        bestGap = gap;
        bestCentres = centres;
      }
    }
  return best;
}
