#pragma once
// SIGTERM (a logout, kill), SIGINT (Ctrl-C in a terminal) and SIGHUP (the
// terminal gone) end the player as closing its main window does: notes
// released and preferences stored, rather than the process cut short.

/// From now on these signals ask the program to end: the user-interface
/// thread sees the request in its event loop (a QApplication must exist),
/// also while a message box waits for OK: the box is closed (QuitQuietly). A
/// second signal after the request, should shutdown hang, ends the process
/// the signal's default way.
void WatchQuitSignals();
