#pragma once
// A song's lyrics as the lyrics builder made them, in the same pass as the
// song's karaoke records: the text those records point into, the titles and
// the rule that found the words.
#include <cstdint>
#include <string>

#include "lyrics/KarFallbackSource.h"
#include "platform/LStr255.h"

/// Up to four titles: the information lines "@T..." of a karaoke track.
struct KarTitles {
  static constexpr int16_t kMaxTitles = 4;
  int16_t numTitles = 0;
  LStr255 titles[kMaxTitles];
};

struct SongLyrics {
  KarSource source = KarSource::kNone;  // the rule that found the words
  IndTrack* sourceTrack = nullptr;      // the track they were found in; not owned
  /// False only for format 1 with fewer than three tracks from the file: no
  /// lyrics text at all.
  bool loaded = true;
  /// The lyrics text, line feeds turned into carriage returns.
  std::string text;
  /// Whether the titles were looked for: the titles of a karaoke song, of
  /// words found by the fallback.
  bool hasTitles = false;
  KarTitles titles;
  /// The format whose screens the lyrics follow: 1 (the titles, then a
  /// paragraph at a time) for words found by the fallback and for format 0 in
  /// the karaoke convention, else the song's own.
  int16_t displayFormat = 0;
};
