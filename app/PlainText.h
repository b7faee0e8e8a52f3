#pragma once
// A text from a file, a playlist or a guest (a song's titles, a track's name,
// a path) shown as the characters it holds wherever Qt would read more into
// it: a tooltip or a message box that looks like markup is taken for rich
// text (a track named <img src=...> would load a local file), a window title
// takes "[*]" for its modified mark, a menu entry takes "&" for its key.
// Labels take Qt::PlainText instead; list and table items are plain already.
#include <QString>

/// The tooltip that shows text character for character.
QString PlainToolTip(const QString& text);
/// The window title that shows text character for character.
QString PlainWindowTitle(const QString& text);
/// The menu entry that shows text character for character.
QString PlainMenuText(const QString& text);
