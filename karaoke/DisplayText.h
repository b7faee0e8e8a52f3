#pragma once
// Texts for the karaoke window, decoded from bytes in the encoding decided
// for the song (lyrics/TextEncoding.h).
#include <cstdint>
#include <vector>

#include <QString>

#include "lyrics/TextEncoding.h"

/// The Qt text for some bytes and where each byte ended up in it.
struct DisplayText {
  /// CR LF, a lone CR and a lone LF each become one line break ('\n'); other
  /// controls are left out (IsShownChar).
  QString text;
  /// For byte i: the position in text of the character holding it ...
  std::vector<int> charStart;
  /// ... and the position just past that character.
  std::vector<int> charEnd;
};

/// Decodes len bytes for display in encoding, with the byte-to-position map.
DisplayText DecodeDisplayText(const char* bytes, int32_t len, const TextEncoding& encoding);

/// Decodes len bytes of a song's text (a title, a track name) in the song's
/// encoding (SongTextEncoding), without the map; line breaks stay as they
/// are, other controls are left out.
QString DecodeSongText(const char* bytes, int32_t len, const TextEncoding& encoding);
/// DecodeSongText of bytes that belong to no song (a font's name): UTF-8 when
/// all valid, else Windows-1252.
QString DecodeText(const char* bytes, int32_t len);
