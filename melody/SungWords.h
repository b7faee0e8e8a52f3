#pragma once
// A song's words as they are sung: each syllable with its date, its real time
// and its text decoded to UTF-8, marked where a line or a paragraph of the
// karaoke window begins. The melody finder, the timed-lyrics exports and the
// note strip read the words from here rather than from the karaoke records.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "lyrics/TextEncoding.h"
#include "song/IndSong.h"

struct SungSyllable {
  int32_t date;         // ticks
  int64_t ns;           // real time from tick 0 at the song's own tempo (TempoMap)
  std::string text;     // UTF-8; marks, line breaks and control characters left out; never empty
  bool lineStart;       // the first syllable of a line
  bool paragraphStart;  // the first syllable of a paragraph (a screen of the window)
};

struct SungWords {
  std::vector<SungSyllable> syllables;  // in date order
  std::vector<std::string> titles;      // UTF-8, as the titles screen shows them
  TextEncoding encoding{TextEncoding::kUtf8};
};

/// The syllables of song's karaoke records that show something, in encoding
/// when given, else in the encoding detected for the song's lyrics and titles.
/// A record that shows nothing (a blank or a mark alone) passes its line and
/// paragraph start to the next syllable. Empty for a song without words.
SungWords SungWordsOf(const IndSong& song, const std::optional<TextEncoding>& encoding = std::nullopt);
