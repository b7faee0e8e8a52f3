#pragma once
// What a stored setting must be to be used. The settings file can hold
// anything (an older version's bug, a hand edit, a damaged disk): a value that
// would hide a window, draw nothing or overflow counts as none.
#include <QVariant>

#include "app/settings/WindowPlacement.h"
#include "karaoke/LogFont.h"

/// A window's size stays within what X11 can make (16-bit).
constexpr int32_t kMaxPlacementSize = 32767;
/// A position beyond a screen is brought back onto one when applied; one
/// beyond this is garbage, not a screen unplugged since.
constexpr int32_t kMaxPlacementCoordinate = 1 << 24;
/// A window smaller than this each way shows nothing of use, and is as good as hidden.
constexpr int32_t kMinPlacementSize = 32;
/// The lyrics' em height, in pixels, from small print to a line across a wall.
constexpr int32_t kMinFontPixels = 6;
constexpr int32_t kMaxFontPixels = 500;

/// True when p can be given to a window: length 44 and a normal rectangle
/// kMinPlacementSize to kMaxPlacementSize wide and high, every coordinate
/// within +-kMaxPlacementCoordinate. An empty, inverted, tiny or absurd
/// placement counts as none.
bool UsablePlacement(const WINDOWPLACEMENT& p);

/// f with its height brought within kMinFontPixels..kMaxFontPixels (its sign,
/// em or cell height, kept); a height of 0 (the default size) as it is.
LOGFONTA ReadableFont(const LOGFONTA& f);

/// A boolean as the settings store writes one (a bool, or the text "true" or
/// "false"); anything else ("maybe", "1", nothing) is fallback.
bool StoredBool(const QVariant& value, bool fallback);
