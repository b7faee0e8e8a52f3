/*
 * Copies the karaoke window's placement and the display's font into gVYRPrefs and back.
 * UpdatePrefs must run before the record is saved, ApplyPrefs after it is loaded; a window or
 * display that does not exist is passed over.
 */
#include "app/PrefsApply.h"

#include <QWidget>

#include "app/KaraokeDialog.h"
#include "app/PrefsStore.h"
#include "app/ShellGlobals.h"
#include "karaoke/CWinKar.h"

WINDOWPLACEMENT PlacementOf(const QWidget* w) {
  WINDOWPLACEMENT p{};
  p.length = kWindowPlacementLength;
  p.showCmd = w->isMinimized() ? kShowMinimized : w->isMaximized() ? kShowMaximized : kShowNormal;
  p.ptMinPosition = {-1, -1};  // no icon or maximized position of its own
  p.ptMaxPosition = {-1, -1};
  const QRect normal = w->normalGeometry();
  // Right and bottom are one past the last pixel: left 100 and width 640 give 740, where
  // QRect::right() would give 739.
  p.rcNormalPosition = {normal.left(), normal.top(), normal.left() + normal.width(),
                        normal.top() + normal.height()};
  return p;
}

void ApplyPlacement(QWidget* w, const WINDOWPLACEMENT& p) {
  if (p.length != kWindowPlacementLength) return;
  const RECT32& r = p.rcNormalPosition;
  // Set before the show state, so a minimised or maximised window has this rectangle to return to.
  w->setGeometry(r.left, r.top, r.right - r.left, r.bottom - r.top);
  if (p.showCmd == kShowMinimized) w->showMinimized();
  else if (p.showCmd == kShowMaximized) w->showMaximized();
  else w->showNormal();
}

void UpdatePrefs() {
  if (gKaraokeDialog) gVYRPrefs.karPlac = PlacementOf(gKaraokeDialog);
  if (gKarDisplay) gVYRPrefs.karFont = gKarDisplay->GetFont();
}

void ApplyPrefs() {
  if (gKaraokeDialog) ApplyPlacement(gKaraokeDialog, gVYRPrefs.karPlac);
  if (gKarDisplay) gKarDisplay->SetFont(gVYRPrefs.karFont);
}
