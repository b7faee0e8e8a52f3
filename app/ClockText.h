#pragma once
// The clock beside the position slider, as text.
#include <cstdint>

#include <QString>

/// ms as minutes and seconds, "m:ss" (seconds rounded down).
QString MinutesSeconds(int64_t ms);
