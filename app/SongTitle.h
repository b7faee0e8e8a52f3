#pragma once
// The name a song goes by in window titles.
#include <QString>

#include "lyrics/KarLyrics.h"
#include "lyrics/TextEncoding.h"

/// The song's display title: its first karaoke title ("@T"), decoded in the
/// song's encoding (SongTextEncoding), when it has one with a letter or digit,
/// else its file name without folder and extension.
QString SongDisplayTitle(const KarTitles& titles, const QString& path, const TextEncoding& encoding);
/// "title — VYR Karaoke"; "VYR Karaoke" alone for an empty title.
QString KaraokeWindowTitle(const QString& title);
