#pragma once
// The lyrics on a screen of their own (a television beside the host's
// laptop): the host picks the screen the karaoke window goes full screen on
// from "Full screen on", in the lyrics' menu and the main window's; the choice
// is remembered by the screen's name (settings key "karaokeScreen"). While
// that screen is missing, full screen stays on the window's own screen, as
// with one screen. The other windows stay where they are (app/karaokewindow/SingerScreen.h).
#include <QString>

class QMenu;
class QScreen;
class QWidget;

/// The setting: the chosen screen's name; empty when none was chosen.
QString StoredLyricsScreen();
void StoreLyricsScreen(const QString& name);

/// The chosen screen while Qt knows it; else nil.
QScreen* LyricsScreen();
/// Puts window (not full screen yet) on the chosen screen, at the place it
/// had on its own; nothing when none is chosen or it is there already.
void MoveToLyricsScreen(QWidget* window);
/// The "Full screen on" menu, parented to window (the karaoke window): one
/// checkable entry per screen, listed anew each time it opens; an entry puts
/// the window full screen on its screen and remembers the choice.
QMenu* MakeLyricsScreenMenu(QWidget* window);
