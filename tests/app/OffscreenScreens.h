#pragma once
// The offscreen platform's screens for one test program, set before its
// application exists: each screen a name and a rectangle at 96 dpi.
#include <cstdio>
#include <string>
#include <vector>

#include <QByteArray>
#include <QRect>

#include "tests/support/PrivateDir.h"

namespace shelltest {

struct OffscreenScreen {
  const char* name;
  QRect area;
};

/// False when a platform other than offscreen was asked for (the screens are then that platform's).
inline bool UseOffscreenScreens(const std::vector<OffscreenScreen>& screens) {
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  if (!platform.isEmpty() && !platform.startsWith("offscreen")) return false;
  std::string json = R"({"screens": [)";
  for (size_t i = 0; i < screens.size(); ++i) {
    const QRect& a = screens[i].area;
    json += (i ? "," : "") + std::string(R"({"name": ")") + screens[i].name + R"(", "x": )" + std::to_string(a.x()) +
            R"(, "y": )" + std::to_string(a.y()) + R"(, "width": )" + std::to_string(a.width()) + R"(, "height": )" +
            std::to_string(a.height()) + R"(, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1})";
  }
  json += "]}";
  const std::string path = PrivateDir() + "/screens.json";
  if (FILE* f = std::fopen(path.c_str(), "w")) {
    std::fputs(json.c_str(), f);
    std::fclose(f);
  }
  qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + path.c_str());
  return true;
}

}  // namespace shelltest
