#include "app/mainwindow/PrefsApply.h"

#include <cstring>

#include <QTextEdit>
#include <QWidget>

#include "app/karaokewindow/KaraokeDialog.h"
#include "app/settings/PrefsStore.h"
#include "app/ShellGlobals.h"
#include "app/karaokewindow/ScreenFit.h"
#include "app/settings/StoredValues.h"
#include "app/WindowFrame.h"
#include "karaoke/CWinKar.h"
#include "karaoke/LogFontQt.h"

namespace {
// Room a window manager's title bar and borders take, in pixels.
constexpr int kFrameRoom = 24;
// Lyrics read across a room, where the dialog font would be 8 or 9 points.
constexpr int kFirstRunPointSize = 28;
constexpr LOGFONTA kNoFont{};
}  // namespace

WINDOWPLACEMENT PlacementOf(const QWidget* w) {
  WINDOWPLACEMENT p{};
  p.length = kWindowPlacementLength;
  p.showCmd = w->isMinimized() ? kShowMinimized : w->isMaximized() ? kShowMaximized : kShowNormal;
  p.ptMinPosition = {-1, -1};  // no icon or maximized position of its own
  p.ptMaxPosition = {-1, -1};
  const QRect normal = w->normalGeometry();
  p.rcNormalPosition = {normal.left(), normal.top(), normal.left() + normal.width(),
                        normal.top() + normal.height()};
  return p;
}

void ApplyPlacement(QWidget* w, const WINDOWPLACEMENT& p) {
  if (!UsablePlacement(p)) return;
  const RECT32& r = p.rcNormalPosition;
  // A screen unplugged since, or a hand-edited record: never off every screen.
  const QRect wanted(r.left, r.top, r.right - r.left, r.bottom - r.top);
  w->setGeometry(ClampToArea(wanted, AvailableAreaFor(wanted)));
  if (p.showCmd == kShowMinimized) w->showMinimized();
  else if (p.showCmd == kShowMaximized) w->showMaximized();
  else w->showNormal();
}

void UpdatePrefs() {
  if (gKaraokeDialog) {
    // A window without a usable size now keeps the placement stored before.
    const WINDOWPLACEMENT now = PlacementOf(gKaraokeDialog);
    if (UsablePlacement(now)) gVYRPrefs.karPlac = now;
  }
  if (gKarDisplay) gVYRPrefs.karFont = gKarDisplay->GetFont();
}

void PlaceBeside(QWidget* w, const QWidget* other) {
  // Before a window manager has framed it, a window's frame is its client
  // rectangle: leave room for a title bar and borders all the same.
  const QRect otherFrame = FrameOnScreen(other);
  const QRect avoid = otherFrame.adjusted(-kFrameRoom, -2 * kFrameRoom, kFrameRoom, kFrameRoom);
  w->setGeometry(BesideRect(w->size(), avoid, AvailableAreaFor(otherFrame), kFrameRoom));
}

LOGFONTA FirstRunFont(const QWidget* control) {
  QFont readable = control->font();
  readable.setPointSize(kFirstRunPointSize);
  return LogFontFromFont(readable, control->logicalDpiY());
}

void ApplyPrefs(const QWidget* mainWindow) {
  if (gKaraokeDialog) {
    if (UsablePlacement(gVYRPrefs.karPlac)) ApplyPlacement(gKaraokeDialog, gVYRPrefs.karPlac);
    else if (mainWindow) PlaceBeside(gKaraokeDialog, mainWindow);
  }
  if (gKarDisplay) {
    const bool none = std::memcmp(&gVYRPrefs.karFont, &kNoFont, sizeof kNoFont) == 0;
    gKarDisplay->SetFont(none && gKaraokeDialog ? FirstRunFont(gKaraokeDialog->LyricsControl())
                                                : ReadableFont(gVYRPrefs.karFont));
  }
}
