#pragma once
// The one owner of a song's lyrics: it chooses the words, writes their karaoke
// records and, in the same pass, the lyrics text the records point into, then
// the titles.
#include "lyrics/SongLyrics.h"
#include "lyrics/SongTracks.h"
#include "song/IndSong.h"

/// Clears karTrack and fills it with one karaoke event per syllable of the
/// words ChooseKarWords finds in song: a layer of song.mKarSourceTrack, or a
/// fallback source, whose track becomes the lyrics' sourceTrack. The lyrics
/// text is the records' own: for a layer, its lyrics with line feeds turned
/// into carriage returns and a '\' where the convention opens the first
/// paragraph, shown for format 0 and for format 1 when the file gave three
/// tracks or more; for a fallback, its syllables. The titles are the "@T"
/// lines of track 0 (format 0 in the convention) or track 2 (format 1), or
/// GetFallbackTitles. Raises 'nilP' without karTrack.
SongLyrics BuildSongLyrics(const SongTracks& song, IndTrack* karTrack);

/// Fills song's karaoke track and makes the lyrics its records point into
/// (BuildSongLyrics): the words of the source track, or of a fallback source,
/// which becomes the source track. Raises 'nilP' before CreateKarTrack.
void UpdateKarTrack(IndSong* song);
