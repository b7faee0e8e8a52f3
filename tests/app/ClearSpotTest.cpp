// A free place for a window: inside the area, over none of the windows to
// avoid, as near as can be to the one it belongs with.
#include <gtest/gtest.h>

#include "app/karaokewindow/ClearSpot.h"

namespace {

const QRect kArea(0, 0, 1280, 720);
const QRect kMain(100, 50, 400, 200);

}  // namespace

TEST(ClearSpot, BesideTheNearWindowAndOverNeitherWindow) {
  struct Case {
    const char* what;
    QRect karaoke;
    QSize size;
  };
  const Case cases[] = {
      {"karaoke below the main window", QRect(100, 250, 640, 360), QSize(350, 400)},
      {"karaoke right of the main window", QRect(500, 50, 640, 360), QSize(350, 400)},
      {"room only in the far corner", QRect(0, 250, 1280, 470), QSize(700, 200)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<QPoint> spot = ClearSpot(c.size, kMain, {kMain, c.karaoke}, kArea);
    ASSERT_TRUE(spot.has_value());
    const QRect placed(*spot, c.size);
    EXPECT_TRUE(kArea.contains(placed));
    EXPECT_FALSE(placed.intersects(kMain));
    EXPECT_FALSE(placed.intersects(c.karaoke));
  }
}

TEST(ClearSpot, TouchesTheNearWindowWhenThereIsRoomBesideIt) {
  const std::optional<QPoint> spot = ClearSpot(QSize(300, 200), kMain, {kMain}, kArea);
  ASSERT_TRUE(spot.has_value());
  const QRect placed(*spot, QSize(300, 200));
  // Right against one of its sides.
  EXPECT_TRUE(placed.adjusted(-1, -1, 1, 1).intersects(kMain)) << placed.x() << "," << placed.y();
}

TEST(ClearSpot, NoneWhenTheScreenHasNoRoom) {
  // The karaoke window full screen, or a window larger than what is left.
  EXPECT_FALSE(ClearSpot(QSize(300, 200), kMain, {kMain, kArea}, kArea).has_value());
  EXPECT_FALSE(ClearSpot(QSize(1000, 600), kMain, {kMain}, kArea).has_value());
}
