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
/// song, its titles into titles (left alone otherwise): format 0 reads track 0,
/// format 1 track 2 when the file gave three tracks or more, other formats
/// nothing. False (text empty, titles untouched) only for format 1 with fewer
/// than three tracks from the file.
int16_t LoadLyricsText(const IndSong* song, UHandle* textH, KarTitles* titles);

/// With direction 1, turns each line feed among the *len bytes at p into a
/// carriage return; other directions change nothing.
void ConvertChars(int32_t* len, unsigned char* p, int16_t direction);
/// One byte of ConvertChars.
unsigned char ConvertChar(unsigned char c, int16_t direction);
