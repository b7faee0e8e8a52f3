#pragma once
// The Sound dialog: the SoundFonts installed (output/SoundFonts.h) with their
// names and paths, a Browse button for any other, and the MIDI output ports
// as the alternative to the synthesizer; the sound in use is marked. Use (or
// a double-click) applies the selected one without a restart and remembers it
// once it plays (SoundLoader, SoundChoice). Opened by Ctrl+D or from the
// context menu of the main window's line 103.
class MainDialog;
class QWidget;

/// The dialog shown in front, made on first use as a child of owner (the main
/// window); nothing for a nil owner. User-interface thread only.
void ShowSoundDialog(QWidget* owner);
/// Gives line 103 of dlg a context menu with "Sound ...".
void InstallSoundMenu(MainDialog* dlg);
