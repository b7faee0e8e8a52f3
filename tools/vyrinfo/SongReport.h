#pragma once
// What vyrinfo prints about a loaded song: one JSON object per file, each part
// of the song written by a function of its own so that new parts slot in.
#include <cstdint>
#include <optional>

#include "song/IndSong.h"
#include "tools/vyrinfo/JsonWriter.h"

/// How the load went, beside the song itself.
struct LoadOutcome {
  int16_t readResult = 0;             // MIDIStorage::Read's result
  bool built = false;                 // IndSongBuilder::Build's flag
  std::optional<int32_t> raisedCode;  // the code of a VyrError raised on the way
};

/// Writes the whole report object: read_result, build_ok, error, the song's
/// header values, its tracks (the karaoke track included), its karaoke records
/// and its lyrics, then its melody.
void WriteSongReport(JsonWriter& w, const IndSong& song, const LoadOutcome& outcome);

/// The "tracks" array: name, instrument, channel summary, program changes, event
/// count, last date and visibility of every track in order.
void WriteTracks(JsonWriter& w, const IndSong& song);

/// The "karaoke" object: the index of the karaoke source track (null without one),
/// the rule that found the words there ("kar", "lyric-events", "text-events", or
/// null when none did) and the record and text of every karaoke event of the
/// karaoke virtual track.
void WriteKaraoke(JsonWriter& w, const IndSong& song);

/// "lyrics": the lyrics text the karaoke window shows from (line feeds turned
/// into carriage returns); "titles": the titles of a format-1 song or of words
/// found by the fallback; "title_text": the text shown before its first
/// paragraph ("" for other songs); "encoding": the encoding detected for the
/// lyrics and titles, by its iconv name ("UTF-8", "WINDOWS-1251").
void WriteLyrics(JsonWriter& w, const IndSong& song);

/// "melody": the channel (0-15) whose notes carry the words, the index of the
/// track that holds most of them and the confidence of the choice (0.00-1.00);
/// null for a song without words or whose notes do not follow them.
void WriteMelody(JsonWriter& w, const IndSong& song);
