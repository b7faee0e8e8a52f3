#pragma once
// The Open and Font dialogs of the main window.

#include <functional>

#include <QStringList>

class QWidget;

/// Asks for songs or playlists (MIDI and karaoke files: .mid, .midi, .kar,
/// .rmi in any case, .m3u and .m3u8, or all files) and gives the chosen files
/// to open (the queue's Open). Cancel does nothing. owner: the window
/// it comes up over (DialogOwner for a key pressed in any window). The dialog
/// shows the files' details at seven tenths of owner's screen, so that long
/// names stay readable.
void DoOpenDialog(QWidget* owner, const std::function<void(const QStringList&)>& open);
/// Asks for the karaoke font, starting from the current one. A confirmed font
/// goes to the karaoke display and is stored at once (UpdatePrefs,
/// SaveVYRPrefs). Cancel changes nothing.
void DoFontDialog(QWidget* owner);
