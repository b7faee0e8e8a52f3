#pragma once
// What the library keeps of one song: everything its file says about itself,
// read through the player's own loader.
#include <cstdint>
#include <string>

struct SongFacts {
  std::string title;   // UTF-8, as the library lists it
  std::string artist;  // UTF-8; "" when nothing names one
  int64_t lengthMs = 0;
  int32_t wordCount = 0;
  std::string words;     // the lyrics as the karaoke window shows them, UTF-8, lines by '\n'
  std::string encoding;  // of the lyrics and titles: "UTF-8", "WINDOWS-1251", ...
  std::string language;  // "en", "ru", ...; "" when nothing tells
  int32_t format = 0;
  std::string channels;  // "1 Acoustic Grand Piano\n10 Drums\n...": each channel used, from 1
};

struct SongReading {
  bool isSong = false;
  SongFacts facts;     // when isSong
  std::string reason;  // when not: why it is no song ("not a MIDI file", ...)
};

/// Reads the file at path (bytes, any encoding) as the player opens a song. A
/// file that is not a regular file, or does not start as a MIDI file, is
/// refused without being read whole.
SongReading ReadSongFacts(const std::string& path);

/// The file name of path (the bytes after its last '/'), decoded: as UTF-8
/// when valid, else as Windows-1252.
std::string DisplayFileName(const std::string& path);
/// The same for a whole path.
std::string DisplayPath(const std::string& path);
