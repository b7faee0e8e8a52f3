#pragma once
// The lyrics text and titles of a song, assembled from the karaoke source track
// by the same selection rules as the karaoke track builder, so that the text
// positions carried by karaoke events point into this text.
#include <cstdint>

#include "platform/LStr255.h"
#include "platform/UHandle.h"
#include "song/IndSong.h"

/// Up to four titles: the information lines "@T..." of a karaoke track.
struct KarTitles {
  static constexpr int16_t kMaxTitles = 4;
  int16_t numTitles = 0;
  LStr255 titles[kMaxTitles];
};

/// Appends the text of every Lyric event (type 5) of track (nil: none) to textH,
/// line feeds turned into carriage returns. The rule of format 0.
void PreloadLyrics0(const IndTrack* track, UHandle* textH);
/// Appends to textH, line feeds turned into carriage returns, the text of every
/// text-type event (types 1 to 15) of track (nil: none) that comes after the
/// first information line ('@' first) and is not itself one. The rule of format 1.
void PreloadLyrics1(const IndTrack* track, UHandle* textH);
/// Appends to textH, line feeds turned into carriage returns, the text of every
/// lyric of layer, with a '\' where the convention opens the first paragraph
/// (KarTrackBuilder::BuildLayer): the lyrics text of the song's karaoke records.
void PreloadLayer(const KarLayer& layer, UHandle* textH);
/// Collects into titles the text after "@T" of the first four information lines
/// whose second character is T; true when track (nil: none) holds any
/// information line of two characters or more.
int16_t GetTitles(const IndTrack* track, KarTitles& titles);
/// Appends CR LF, then each title followed by CR LF.
void GetTitleText(const KarTitles* titles, UHandle* textH);

/// The tracks of song that came from its file: the karaoke virtual track,
/// which the song builder appends last, is not one.
int16_t FileTrackCount(const IndSong* song);

/// The whole lyrics text of a song into textH (emptied first) and, for a format-1
/// song or a format-0 one in the karaoke convention, its titles into titles
/// (left alone otherwise): the song's layer (mKarLayer) of track 0 for format 0,
/// of track 2 for format 1 when the file gave three tracks or more, nothing for
/// other formats. False (text empty, titles untouched) only for format 1 with fewer
/// than three tracks from the file. A song whose words were found by the
/// fallback (mKarSource) gets the text of its syllables and the titles of
/// GetFallbackTitles, whatever its format.
int16_t LoadLyricsText(const IndSong* song, UHandle* textH, KarTitles* titles);

/// The titles of a song whose words were found by the fallback: the "@T" lines
/// of its source track, else of the first file track holding any; without any,
/// the first track's name and then the copyright texts of every file track
/// dated no later than the first syllable.
void GetFallbackTitles(const IndSong* song, KarTitles& titles);

/// The format whose screens the song's lyrics follow: 1 (the titles, then a
/// paragraph at a time) for words found by the fallback and for format 0 in
/// the karaoke convention, else the song's own.
int16_t LyricsDisplayFormat(const IndSong* song);

/// With direction 1, turns each line feed among the *len bytes at p into a
/// carriage return; other directions change nothing.
void ConvertChars(int32_t* len, unsigned char* p, int16_t direction);
/// One byte of ConvertChars.
unsigned char ConvertChar(unsigned char c, int16_t direction);
