#pragma once
// Where windows may go on the screens at hand: a placement brought back onto
// a screen, and a first-run spot for the karaoke window beside the main one.
#include <QRect>

/// r moved (and, when larger, shrunk) so that it lies wholly inside area.
QRect ClampToArea(const QRect& r, const QRect& area);
/// The available area (screen less panels) of the screen r overlaps most;
/// the primary screen's when it overlaps none.
QRect AvailableAreaFor(const QRect& r);
/// A rectangle of the given size inside area that keeps clear of avoid (a
/// window's frame): below it, else to its right, else above, else to its
/// left; frame is the room the window's own frame takes above and around it.
/// Clamped to area when no side has room.
QRect BesideRect(const QSize& size, const QRect& avoid, const QRect& area, int frame);
/// The karaoke window's first-run client size on a screen whose available
/// area is area: half its width at 16:9, no taller than half its height.
QSize FirstRunKaraokeSize(const QRect& area);
