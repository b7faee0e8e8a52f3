#pragma once
// Conversions between our font description and Qt's fonts.
#include <optional>

#include <QFont>

#include "karaoke/LogFont.h"

/// The font a description asks for: an em height of -lfHeight pixels (a
/// positive height, a cell height, is taken as the em height, which Qt cannot
/// ask for otherwise), weight, italic, underline, strike-out, fixed pitch and
/// family hint, and the face name; zero fields keep the application font's
/// values. nullopt when the record describes no font: a face name without its
/// terminator, a weight outside 0..1000, or a height with no magnitude.
/// Width, escapement, orientation, character set, precisions and quality have
/// no counterpart in a text control and are not used.
std::optional<QFont> FontFromLogFont(const LOGFONTA& lf);

/// The description of f: its em height in pixels (converted from points at
/// dpi dots per inch when f is sized in points), as a negative lfHeight.
/// A face name longer than 31 bytes in UTF-8 is cut at a character boundary.
LOGFONTA LogFontFromFont(const QFont& f, qreal dpi);
