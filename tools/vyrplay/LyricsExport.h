#pragma once
// vyrplay --export: a song's words with the time of each syllable, as timed
// lyrics other programs read: enhanced LRC, ASS karaoke subtitles, an
// UltraStar song file.
#include <cstdint>
#include <optional>
#include <string>

#include "lyrics/TextEncoding.h"
#include "melody/SungWords.h"
#include "song/IndSong.h"

enum class ExportFormat { kLrc, kAss, kUltraStar };

/// The format a file name asks for by its extension (.lrc, .ass, .txt, any case).
std::optional<ExportFormat> ExportFormatFor(const std::string& path);

struct ExportOptions {
  std::optional<TextEncoding> encoding;  // the lyrics' encoding; detected when none
  int16_t key = 0;                       // semitones, as the Key control moves the notes
  int16_t tempoPercent = 100;            // times scaled by 100 / tempoPercent, as the Tempo control plays
  std::string audioFile;                 // UltraStar: the audio file's name beside it (#MP3); none when empty
};

/// The text of the export of song, whose words are words: UTF-8, every time
/// from the tempo map exactly, in centiseconds as `vyrplay --lyrics` prints
/// them (cut, not rounded). words must hold syllables.
std::string ExportText(ExportFormat format, const IndSong& song, const SungWords& words, const ExportOptions& options);

/// Writes the export of songPath to outPath (the format by its extension),
/// replacing it only once complete. The exit status: 0 when written, 1 when
/// the song cannot be read, has no words or the file cannot be written (the
/// reason on standard error).
int ExportLyricsToFile(const std::string& outPath, const char* songPath, const ExportOptions& options);
