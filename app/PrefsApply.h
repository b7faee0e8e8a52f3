#pragma once
// The preferences record and the karaoke window: its placement and font are
// taken into the record and given back from it.
#include "app/WindowPlacement.h"

class QWidget;

/// The placement of top-level window w: length 44, its show state, and its
/// normal (restored) client rectangle in screen coordinates.
WINDOWPLACEMENT PlacementOf(const QWidget* w);
/// Gives w the normal rectangle and show state of placement p; a placement
/// whose length is not 44 (an all-zero one) is refused and changes nothing.
void ApplyPlacement(QWidget* w, const WINDOWPLACEMENT& p);

/// The karaoke window's placement and the karaoke display's font into gVYRPrefs.
void UpdatePrefs();
/// gVYRPrefs' placement to the karaoke window and its font to the karaoke display.
void ApplyPrefs();
