#pragma once
// The colour scheme of the karaoke window: chosen from the window's context
// menu (right click), applied at once and remembered under its own key
// ("karaokeColours", the scheme's name) beside the preferences record.

class CWinKar;
class QWidget;

/// Gives window a "Colours" submenu in its context menu, with one checkable
/// entry per scheme, and gives display the scheme stored (the classic one
/// when none or an unknown one is stored).
void InstallColourChoice(QWidget* window, CWinKar* display);
/// Applies the scheme at index (of kKarColourSchemes) to display and stores
/// its name; an index out of range changes nothing.
void ChooseColours(CWinKar* display, int index);
