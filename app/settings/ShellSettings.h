#pragma once
// Settings kept beside the preferences record, each under its own key of the
// same settings file: where the Channels window was ("channelsWindow", its
// normal rectangle) and whether the karaoke window was full screen
// ("karaokeFullScreen"). The record itself is left as it is.

class ChannelsWindow;
class QWidget;

/// Stores the rectangle of channels (none when nil) and the karaoke window's
/// full screen. False when the settings file could not be written.
bool SaveShellSettings(const ChannelsWindow* channels);
/// Places channels (when given) where it was (brought onto a screen), or the
/// first time, when first shown, clear of the main window and the karaoke
/// window; makes the karaoke window full screen when it was.
void ApplyShellSettings(ChannelsWindow* channels, QWidget* mainWindow);
