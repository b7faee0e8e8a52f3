#pragma once
// The karaoke window full screen, for singing from across a room: the largest
// size of the lyrics grows with the window (each screen is then fitted to the
// width, so no line breaks); leaving puts back the font the user chose.

/// Enters (on) or leaves full screen; nothing when already so.
void SetKaraokeFullScreen(bool on);
/// True while the karaoke window is full screen.
bool KaraokeFullScreen();
/// F11: full screen when not, else back.
void ToggleKaraokeFullScreen();
