#pragma once
// A private X server (Xvfb, with no window manager unless one is started) and
// what a test does on it as a user's desktop would: find a window by its
// title, raise it, read its pixels, ask it to close as a window manager does.
#include <string>
#include <vector>

#include <QImage>
#include <QRect>
#include <QSize>

#include "tests/support/ChildProcess.h"

typedef struct _XDisplay Display;

class XvfbDisplay {
 public:
  using Window = unsigned long;

  XvfbDisplay() = default;
  XvfbDisplay(const XvfbDisplay&) = delete;
  XvfbDisplay& operator=(const XvfbDisplay&) = delete;
  /// Closes the connection and ends the server.
  ~XvfbDisplay();

  /// The path of Xvfb, or "" when it is not installed.
  static std::string FindXvfb();

  /// Starts Xvfb on the first free display number (one screen of the given
  /// size, 24-bit colour, no TCP) and connects to it. On failure says why; the
  /// server's output goes to logPath.
  bool Start(const std::string& logPath, std::string* why, QSize screen = QSize(1024, 768));

  /// The path of openbox, or "" when it is not installed.
  static std::string FindOpenbox();
  /// Starts openbox on the server and waits until it manages windows. On
  /// failure says why; its output goes to logPath. Ended with the server.
  bool StartWindowManager(const std::string& logPath, std::string* why);

  /// Whether the window manager started by StartWindowManager still runs.
  bool WindowManagerRunning() { return mWindowManager.Running(); }

  /// ":N", the value of DISPLAY for programs that are to use this server.
  const std::string& Name() const { return mName; }

  /// The first viewable top-level window whose title is title, or 0; under a
  /// window manager, the program's own window inside the manager's frame.
  Window FindWindow(const std::string& title);

  /// Moves window's top-left corner to (x, y) of the screen, as a user drags it.
  void Move(Window window, int x, int y);

  /// Puts window above the others.
  void Raise(Window window);

  /// The pixels of window as they are on the screen (RGB32); a null image when
  /// it cannot be read.
  QImage Grab(Window window);

  /// Sends window a WM_DELETE_WINDOW message, as a window manager does when
  /// the user clicks its close box. False when it cannot be sent.
  bool RequestClose(Window window);

  /// The windows the window manager manages, bottom first, as it stacks them
  /// (_NET_CLIENT_LIST_STACKING); empty without a window manager.
  std::vector<Window> StackedWindows();

  /// Where window stands on the screen with the frame a window manager put
  /// around it (the window itself without one); empty when it cannot be read
  /// or is not on the screen (not mapped yet, or hidden).
  QRect FrameRect(Window window);

 private:
  Window FindWindowBelow(Window parent, const std::string& title, int depth);
  std::string TitleOf(Window window);

  ChildProcess mServer;
  ChildProcess mWindowManager;
  Display* mDisplay = nullptr;
  std::string mName;
};
