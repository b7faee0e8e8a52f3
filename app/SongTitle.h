#pragma once
// The name a song goes by in window titles.
#include <QString>

#include "playlist/SongQueue.h"
#include "lyrics/KarLyrics.h"
#include "lyrics/TextEncoding.h"

/// The song's first karaoke title ("@T"), decoded in the song's encoding
/// (SongTextEncoding), when it has one with a letter or digit; else empty.
QString SongKaraokeTitle(const KarTitles& titles, const TextEncoding& encoding);
/// The song's display title: its karaoke title (SongKaraokeTitle) when it has
/// one, else its file name without folder and extension.
QString SongDisplayTitle(const KarTitles& titles, const QString& path, const TextEncoding& encoding);
/// "title — VYR Karaoke"; "VYR Karaoke" alone for an empty title.
QString KaraokeWindowTitle(const QString& title);
/// A queued song's title as the queue lists it: the song's own karaoke title,
/// else the playlist's, else the file's name without folder and extension.
QString QueuedSongTitle(const playlist::QueuedSong& song);
