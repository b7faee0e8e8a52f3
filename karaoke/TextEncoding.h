#pragma once
// Lyrics arrive as bytes in an unknown 8-bit encoding. Files of today are
// often UTF-8, older ones the western Windows code page: a text is taken as
// UTF-8 when all of it is valid UTF-8, else as Windows-1252. A song's lyrics
// are judged as a whole, so that its screens never mix the two. Shared by the
// displays, whatever they draw on.
#include <cstdint>
#include <string>

enum class TextEncoding { kUtf8, kWindows1252 };

/// True when all len bytes form valid UTF-8 (no overlong form, surrogate or
/// value beyond U+10FFFF).
bool IsValidUtf8(const char* bytes, int32_t len);

/// kUtf8 when all len bytes are valid UTF-8, else kWindows1252.
TextEncoding EncodingOf(const char* bytes, int32_t len);

/// The character at p (n > 0 bytes available) and how many bytes it takes. In
/// kUtf8 a byte that begins no valid sequence is read as Windows-1252, so that
/// a stray byte still shows.
int DecodeCharAt(const uint8_t* p, int32_t n, TextEncoding encoding, char32_t* value);

/// Appends the UTF-8 form of c to out.
void AppendUtf8(char32_t c, std::string* out);

/// Calls onChar(firstByte, byteCount, codePoint) for each character of the
/// len bytes, decoded in encoding.
template <class OnChar>
void ForEachChar(const char* bytes, int32_t len, TextEncoding encoding, OnChar onChar) {
  const auto* p = reinterpret_cast<const uint8_t*>(bytes);
  char32_t v;
  for (int32_t i = 0; i < len;) {
    const int n = DecodeCharAt(p + i, len - i, encoding, &v);
    onChar(i, n, v);
    i += n;
  }
}
