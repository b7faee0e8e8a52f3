#pragma once
// The preferences record and the karaoke window: its placement and font are
// taken into the record and given back from it.
#include "app/settings/WindowPlacement.h"
#include "karaoke/LogFont.h"

class QWidget;

/// The placement of top-level window w: length 44, its show state, and its
/// normal (restored) client rectangle in screen coordinates.
WINDOWPLACEMENT PlacementOf(const QWidget* w);
/// Gives w the normal rectangle and show state of placement p; a placement
/// that is not usable (UsablePlacement: an all-zero, empty, inverted or absurd
/// one) is refused and changes nothing.
/// The rectangle is brought inside the available area of the screen it lies
/// on most (the primary screen when it lies on none).
void ApplyPlacement(QWidget* w, const WINDOWPLACEMENT& p);
/// Moves w, keeping its size, to where it does not cover other (its frame
/// included), on other's screen.
void PlaceBeside(QWidget* w, const QWidget* other);

/// The lyrics font of a first run: control's font at 28 points.
LOGFONTA FirstRunFont(const QWidget* control);

/// The karaoke window's placement and the karaoke display's font into gVYRPrefs.
void UpdatePrefs();
/// gVYRPrefs' placement to the karaoke window and its font (brought to a
/// readable size) to the karaoke display. Without a usable stored placement
/// (a first run) the karaoke window goes beside the main window; without a
/// stored font the lyrics get a 28-point one, which is then kept like a chosen one.
void ApplyPrefs(const QWidget* mainWindow);
