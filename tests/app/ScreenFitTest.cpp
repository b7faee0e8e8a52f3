// Windows kept on the screen and out of each other's way.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "app/mainwindow/PrefsApply.h"
#include "app/karaokewindow/ScreenFit.h"
#include "tests/app/ShellFixture.h"

TEST(ScreenFit, ARectangleIsBroughtInsideTheArea) {
  const QRect area(0, 30, 1280, 994);
  struct Case {
    QRect wanted, fitted;
  };
  const Case cases[] = {
      {{100, 100, 300, 200}, {100, 100, 300, 200}},        // inside: unchanged
      {{30000, 30000, 300, 200}, {980, 824, 300, 200}},    // far off to the lower right
      {{-5000, -400, 300, 200}, {0, 30, 300, 200}},        // far off to the upper left
      {{1200, 10, 300, 200}, {980, 30, 300, 200}},         // title bar under the top panel
      {{-10, 0, 2000, 1500}, {0, 30, 1280, 994}},          // larger than the area
  };
  for (const Case& c : cases) EXPECT_EQ(ClampToArea(c.wanted, area), c.fitted) << c.wanted.x();
}

TEST(ScreenFit, BesideKeepsClearOfTheOtherWindow) {
  const QRect area(0, 0, 1280, 1024);
  const QSize size(306, 263);
  struct Case {
    QRect avoid;
  };
  const Case cases[] = {
      {{118, 91, 328, 117}},   // the main window where its template puts it
      {{0, 700, 600, 300}},    // near the bottom: no room below
      {{100, 100, 1100, 850}}, // nearly the whole screen: the best that fits
  };
  for (const Case& c : cases) {
    const QRect placed = BesideRect(size, c.avoid, area, 24);
    EXPECT_TRUE(area.contains(placed)) << c.avoid.y();
    EXPECT_EQ(placed.size(), size);
    if (c.avoid.width() < 1000) {
      EXPECT_FALSE(placed.adjusted(-24, -48, 24, 24).intersects(c.avoid)) << c.avoid.y();
    }
  }
}

TEST(ScreenFit, AStoredPlacementOffEveryScreenIsBroughtBack) {
  shelltest::ConfigDir();
  QtTestApp();
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  QWidget window;
  WINDOWPLACEMENT p{};
  p.length = kWindowPlacementLength;
  p.showCmd = kShowNormal;
  p.rcNormalPosition = {40000, -30000, 40300, -29800};
  ApplyPlacement(&window, p);
  EXPECT_TRUE(screen.contains(window.geometry())) << window.geometry().x() << "," << window.geometry().y();
  EXPECT_EQ(window.geometry().size(), QSize(300, 200));
}
