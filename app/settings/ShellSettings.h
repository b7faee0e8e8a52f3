#pragma once
// Settings kept beside the preferences record, each under its own key of the
// same settings file: where the Channels window was ("channelsWindow", its
// normal rectangle) and whether the karaoke window was full screen
// ("karaokeFullScreen"). The record itself is left as it is.

/// Stores the Channels window's rectangle and the karaoke window's full
/// screen. False when the settings file could not be written.
bool SaveShellSettings();
/// Places the Channels window where it was (brought onto a screen), or the
/// first time, when first shown, clear of the main and karaoke windows; makes
/// the karaoke window full screen when it was.
void ApplyShellSettings();
