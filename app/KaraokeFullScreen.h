#pragma once
// The karaoke window full screen, for singing from across a room: the lyrics
// font grows with the window, so that the lines break as they did in the
// window; leaving puts back the font the user chose.

/// Enters (on) or leaves full screen; nothing when already so.
void SetKaraokeFullScreen(bool on);
/// True while the karaoke window is full screen.
bool KaraokeFullScreen();
/// F11: full screen when not, else back.
void ToggleKaraokeFullScreen();
