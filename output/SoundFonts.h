#pragma once
// The SoundFonts installed where General MIDI SoundFonts are put, for the
// user to choose from, and the check a chosen file passes before the
// synthesizer is asked to load it, so that a refusal can be said in words.
#include <string>
#include <vector>

struct InstalledSoundFont {
  std::string path;
  std::string name;  // the SoundFont's own name, else its file name
};

/// /usr/share/sounds/sf2, /usr/share/soundfonts and ~/.local/share/soundfonts.
std::vector<std::string> SoundFontFolders();
/// The .sf2 and .sf3 files (any case) directly in folders, folder by folder,
/// each sorted by file name; folders that do not exist are skipped. A file
/// reached by several names (links) is listed once, by the first.
std::vector<InstalledSoundFont> InstalledSoundFonts(const std::vector<std::string>& folders = SoundFontFolders());
/// Whether the two paths name one file (the same path, or links to one).
bool SameSoundFontFile(const std::string& a, const std::string& b);
/// The name written in the SoundFont's header (its INAM record), else the
/// file name without its folder.
std::string SoundFontName(const std::string& path);
/// Why the file at path cannot be a SoundFont ("it is a folder", "it is not a
/// SoundFont (SF2 or SF3)", the system's reason it cannot be read), or ""
/// when it starts as one.
std::string SoundFontProblem(const std::string& path);
