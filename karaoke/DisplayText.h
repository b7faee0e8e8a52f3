#pragma once
// Lyrics arrive as bytes in an unknown 8-bit encoding. Files of today are
// often UTF-8, older ones the western Windows code page: a text is taken as
// UTF-8 when all of it is valid UTF-8, else as Windows-1252.
#include <cstdint>
#include <vector>

#include <QString>

/// The Qt text for some bytes and where each byte ended up in it.
struct DisplayText {
  /// CR LF, a lone CR and a lone LF each become one line break ('\n').
  QString text;
  /// For byte i: the position in text of the character holding it ...
  std::vector<int> charStart;
  /// ... and the position just past that character.
  std::vector<int> charEnd;
};

/// True when all len bytes form valid UTF-8 (no overlong form, surrogate or
/// value beyond U+10FFFF).
bool IsValidUtf8(const char* bytes, int32_t len);

/// Decodes len bytes for display, with the byte-to-position map.
DisplayText DecodeDisplayText(const char* bytes, int32_t len);

/// Decodes len bytes by the same rule, without the map; line breaks stay as they are.
QString DecodeText(const char* bytes, int32_t len);
