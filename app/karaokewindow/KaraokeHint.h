#pragma once
// A full-screen karaoke window with no words to show (no song yet, or a song
// without words) would be a blank screen that looks like a hang: it shows the
// player's name and the keys that open a song and leave full screen instead.

class KaraokeDialog;

/// Watches window: the hint is shown while it is full screen and its lyrics
/// control shows no words.
void InstallKaraokeHint(KaraokeDialog* window);
