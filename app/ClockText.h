#pragma once
// The clock beside the position slider, as text.
#include <cstdint>

#include <QString>

/// ms as minutes and seconds, "m:ss" (seconds rounded down); from an hour on
/// "h:mm:ss".
QString MinutesSeconds(int64_t ms);
