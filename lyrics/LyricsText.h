#pragma once
// The lyrics text and titles read from a song's tracks: the rules of each file
// format, the titles, and the line ends of the text.
#include <cstdint>

#include "lyrics/SongLyrics.h"
#include "lyrics/SongTracks.h"
#include "platform/UHandle.h"

/// Appends the text of every Lyric event (type 5) of track (nil: none) to textH,
/// line feeds turned into carriage returns. The rule of format 0.
void PreloadLyrics0(const IndTrack* track, UHandle* textH);
/// Appends to textH, line feeds turned into carriage returns, the text of every
/// text-type event (types 1 to 15) of track (nil: none) that comes after the
/// first information line ('@' first) and is not itself one. The rule of format 1.
void PreloadLyrics1(const IndTrack* track, UHandle* textH);
/// Collects into titles the text after "@T" of the first four information lines
/// whose second character is T; true when track (nil: none) holds any
/// information line of two characters or more.
int16_t GetTitles(const IndTrack* track, KarTitles& titles);
/// Appends CR LF, then each title followed by CR LF.
void GetTitleText(const KarTitles* titles, UHandle* textH);

/// The tracks of song that came from its file: the karaoke virtual track,
/// which the song builder appends last, is not one.
int16_t FileTrackCount(const SongTracks& song);

/// The titles of a song whose words were found by the fallback: the "@T" lines
/// of its source track, else of the first file track holding any; without any,
/// the first track's name and then the copyright texts of every file track
/// dated no later than the first syllable.
void GetFallbackTitles(const SongTracks& song, KarTitles& titles);

/// With direction 1, turns each line feed among the *len bytes at p into a
/// carriage return; other directions change nothing.
void ConvertChars(int32_t* len, unsigned char* p, int16_t direction);
/// One byte of ConvertChars.
unsigned char ConvertChar(unsigned char c, int16_t direction);
