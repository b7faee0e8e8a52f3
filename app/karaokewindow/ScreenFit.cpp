/*
 * Works out window rectangles by plain arithmetic without touching a window: AvailableAreaFor
 * picks a screen's free area, and the other functions fit or size a rectangle within an area the
 * caller passes in, BesideRect by way of ClampToArea.
 */
#include "app/karaokewindow/ScreenFit.h"

#include <algorithm>

#include <QGuiApplication>
#include <QScreen>

QRect ClampToArea(const QRect& r, const QRect& area) {
  const int w = std::min(r.width(), area.width());
  const int h = std::min(r.height(), area.height());
  // w is at most the area's width, so the upper bound cannot fall below the lower one, which
  // std::clamp requires; y likewise.
  const int x = std::clamp(r.left(), area.left(), area.left() + area.width() - w);
  const int y = std::clamp(r.top(), area.top(), area.top() + area.height() - h);
  return QRect(x, y, w, h);
}

QRect AvailableAreaFor(const QRect& r) {
  QRect best;
  long bestOverlap = 0;
  for (const QScreen* screen : QGuiApplication::screens()) {
    const QRect overlap = screen->availableGeometry().intersected(r);
    const long size = long(overlap.width()) * overlap.height();
    if (!overlap.isEmpty() && size > bestOverlap) {
      bestOverlap = size;
      best = screen->availableGeometry();
    }
  }
  if (bestOverlap > 0) return best;
  const QScreen* primary = QGuiApplication::primaryScreen();
  // With no screen at all, r comes back as it was.
  return primary ? primary->availableGeometry() : r;
}

QRect BesideRect(const QSize& size, const QRect& avoid, const QRect& area, int frame) {
  const QRect candidates[] = {
      QRect(QPoint(avoid.left() + frame, avoid.bottom() + 1 + 2 * frame), size),
      QRect(QPoint(avoid.right() + 1 + 2 * frame, avoid.top() + 2 * frame), size),
      QRect(QPoint(avoid.left() + frame, avoid.top() - size.height() - frame), size),
      QRect(QPoint(avoid.left() - size.width() - 2 * frame, avoid.top() + 2 * frame), size),
  };
  for (const QRect& c : candidates) {
    // Clamping may slide a spot back over avoid, so the overlap is tested afterwards.
    const QRect inside = ClampToArea(c, area);
    // Its own frame sits above and around the client rectangle.
    if (!inside.adjusted(-frame, -2 * frame, frame, frame).intersects(avoid) && inside.size() == size) return inside;
  }
  return ClampToArea(candidates[0], area);
}

QSize FirstRunKaraokeSize(const QRect& area) {
  // An area of 1920 by 1040 gives min(540, 520) = 520, hence 924 by 520.
  const int height = std::min(area.width() / 2 * 9 / 16, area.height() / 2);
  return QSize(height * 16 / 9, height);
}
