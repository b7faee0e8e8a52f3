#pragma once
// While the karaoke window is full screen, its screen is the singer's. The
// host's dialogs open on the main window's screen when that is another one;
// on one screen a dialog shows over the lyrics while it is open, and once a
// window that stood over them is hidden, the karaoke window is in front again.
class QWidget;

/// The window a dialog or message box belongs with (it comes up over it):
/// while the karaoke window is full screen, the main window when that is on
/// another screen, else the karaoke window; otherwise the active window, else
/// the main window. Nil before start-up and after shutdown.
QWidget* DialogOwner();
/// Watches the application's windows from now on: once a window that stood
/// over the full-screen karaoke window is hidden (a dialog, a message box, the
/// Queue window), the karaoke window is raised and made active. mainWindow:
/// the host's window, where DialogOwner puts the host's dialogs.
void KeepLyricsInFront(QWidget* mainWindow);
