#pragma once
// The clock beside the position slider, as text.
#include <cstdint>

#include <QString>

/// ms as minutes and seconds, "m:ss" (seconds rounded down); from an hour on
/// "h:mm:ss".
QString MinutesSeconds(int64_t ms);

/// A song's length in whole seconds from its length in ns, rounded up so that
/// a song of a few notes is not "0:00". Every length shown (the main window's,
/// the queue's) is rounded by this one rule.
int64_t SongLengthSeconds(int64_t ns);

class QDateTime;
/// When something starts msFromNow after now, as the queue shows it: "now"
/// under half a minute, "in 12 min" (minutes rounded) within the hour, else
/// the clock time at now's place, "21:42".
QString StartText(int64_t msFromNow, const QDateTime& now);
