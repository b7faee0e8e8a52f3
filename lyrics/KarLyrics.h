#pragma once
// A song's lyrics as the karaoke engine and the tools read them: the text,
// titles and screens that the lyrics builder made with the song's karaoke
// records (UpdateKarTrack), so that the records' positions point
// into this text.
#include <cstdint>

#include "lyrics/LyricsText.h"
#include "lyrics/SongLyrics.h"
#include "platform/UHandle.h"
#include "song/IndSong.h"

/// The lyrics UpdateKarTrack made for song; none before it ran.
const SongLyrics& LyricsOf(const IndSong* song);

/// The whole lyrics text of a song into textH (emptied first) and, for a format-1
/// song or a format-0 one in the karaoke convention, its titles into titles
/// (left alone otherwise): the song's layer of track 0 for format 0, of track 2
/// for format 1 when the file gave three tracks or more, nothing for other
/// formats. False (text empty, titles untouched) only for format 1 with fewer
/// than three tracks from the file. A song whose words were found by the
/// fallback gets the text of its syllables and the titles of
/// GetFallbackTitles, whatever its format.
int16_t LoadLyricsText(const IndSong* song, UHandle* textH, KarTitles* titles);

/// The format whose screens the song's lyrics follow: 1 (the titles, then a
/// paragraph at a time) for words found by the fallback and for format 0 in
/// the karaoke convention, else the song's own.
int16_t LyricsDisplayFormat(const IndSong* song);
