#pragma once
// The shell's own names, shown to the user or stored, in one place.
#include <QString>

/// The application's name: the window title and the title of its messages.
inline const QString kShellTitle = QStringLiteral("Tovel's MIDI Player");
/// The settings' application name: $XDG_CONFIG_HOME/TovelsMidiPlayer.conf.
inline constexpr const char* kSettingsApplication = "TovelsMidiPlayer";
