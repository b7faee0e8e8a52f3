#pragma once
// The Open and Font dialogs of the main window.

class QWidget;

/// Asks for one file (MIDI and karaoke files: .mid, .midi, .kar, .rmi in any
/// case, or all files) and opens the chosen name with StartWithFile; the file
/// need not exist. Cancel does nothing. owner: the main window.
void DoOpenDialog(QWidget* owner);
/// Asks for the karaoke font, starting from the current one. A confirmed font
/// goes to the karaoke display and is stored at once (UpdatePrefs,
/// SaveVYRPrefs). Cancel changes nothing.
void DoFontDialog(QWidget* owner);
