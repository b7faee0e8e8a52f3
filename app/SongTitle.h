#pragma once
// The name a song goes by in window titles.
#include <QString>

#include "lyrics/KarLyrics.h"

/// The song's first karaoke title ("@T") when it has one with a letter or
/// digit; else empty.
QString SongKaraokeTitle(const KarTitles& titles);
/// The song's display title: its first karaoke title ("@T") when it has one
/// with a letter or digit, else its file name without folder and extension.
QString SongDisplayTitle(const KarTitles& titles, const QString& path);
/// "title — VYR Karaoke"; "VYR Karaoke" alone for an empty title.
QString KaraokeWindowTitle(const QString& title);
