#pragma once
// Where the song library is kept.
#include <string>

/// $XDG_DATA_HOME/vyrplayer/library.db, with ~/.local/share when
/// XDG_DATA_HOME is unset or not absolute.
std::string DefaultLibraryPath();
