#pragma once
// The shell's own names, shown to the user, in one place.
#include <QString>

/// The application's name: the window title and the title of its messages.
inline const QString kShellTitle = QStringLiteral("Tovel's MIDI Player");
