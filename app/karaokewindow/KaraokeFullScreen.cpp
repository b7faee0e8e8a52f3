/*
 * Switches the karaoke window in and out of full screen and scales the lyrics font to match. The
 * window's own state is the one record of the mode; gWindowFont is filled on entering and read on
 * leaving.
 */
#include "app/karaokewindow/KaraokeFullScreen.h"

#include <algorithm>

#include <QScreen>
#include <QTextEdit>

#include "app/karaokewindow/BigScreen.h"
#include "app/karaokewindow/KaraokeDialog.h"
#include "app/ShellGlobals.h"
#include "karaoke/CWinKar.h"
#include "karaoke/LogFontQt.h"

namespace {
// The lyrics font of the window, put back on leaving.
QFont gWindowFont;

/// How much larger the screen is than the window, the tighter way; never below 1.
qreal GrowthToScreen(const QWidget* window) {
  const QScreen* screen = window->screen();
  const QSize normal = window->size();
  if (!screen || normal.isEmpty()) return 1;
  const QSize full = screen->geometry().size();
  // An 800 x 600 window on a 1920 x 1080 screen gives min(2.4, 1.8), so 1.8.
  return std::max<qreal>(1, std::min(qreal(full.width()) / normal.width(), qreal(full.height()) / normal.height()));
}

QFont Scaled(QFont font, qreal factor) {
  // pixelSize() is -1 for a font set in points, which is then scaled by its point size.
  if (font.pixelSize() > 0)
    font.setPixelSize(std::max(1, qRound(font.pixelSize() * factor)));
  else
    font.setPointSizeF(font.pointSizeF() * factor);
  return font;
}
}  // namespace

bool KaraokeFullScreen() { return gKaraokeDialog && gKaraokeDialog->isFullScreen(); }

void SetKaraokeFullScreen(bool on) {
  if (!gKaraokeDialog || on == KaraokeFullScreen()) return;
  QTextEdit* lyrics = gKaraokeDialog->LyricsControl();
  if (on) {
    MoveToLyricsScreen(gKaraokeDialog);
    gWindowFont = lyrics->font();
    // Measured after the move, for the screen the window is then on, and before showFullScreen(),
    // while size() is still the window's own.
    lyrics->setFont(Scaled(lyrics->font(), GrowthToScreen(gKaraokeDialog)));
    gKaraokeDialog->showFullScreen();
    gKaraokeDialog->raise();
    gKaraokeDialog->activateWindow();
  } else {
    gKaraokeDialog->showNormal();
    lyrics->setFont(gWindowFont);
    // A font chosen meanwhile wins.
    if (gKarDisplay && FontFromLogFont(gKarDisplay->GetFont())) gKarDisplay->SetFont(gKarDisplay->GetFont());
  }
}

void ToggleKaraokeFullScreen() { SetKaraokeFullScreen(!KaraokeFullScreen()); }
