#pragma once
// Lyrics arrive as bytes in an unknown 8-bit encoding. Files of today are
// often UTF-8, older ones the western Windows code page: a text is taken as
// UTF-8 when all of it is valid UTF-8, else as Windows-1252. Shared by the
// displays, whatever they draw on.
#include <cstdint>
#include <string>

/// True when all len bytes form valid UTF-8 (no overlong form, surrogate or
/// value beyond U+10FFFF).
bool IsValidUtf8(const char* bytes, int32_t len);

/// The character of Windows-1252 byte b.
char32_t Cp1252ToUnicode(uint8_t b);

/// Length of the valid UTF-8 sequence at p (at most n bytes available) and its
/// value in *value; 0 when the bytes there are not valid UTF-8.
int DecodeUtf8At(const uint8_t* p, int32_t n, char32_t* value);

/// Appends the UTF-8 form of c to out.
void AppendUtf8(char32_t c, std::string* out);

/// Calls onChar(firstByte, byteCount, codePoint) for each character of the
/// len bytes, decoded by the rule above.
template <class OnChar>
void ForEachChar(const char* bytes, int32_t len, OnChar onChar) {
  const auto* p = reinterpret_cast<const uint8_t*>(bytes);
  if (IsValidUtf8(bytes, len)) {
    char32_t v;
    for (int32_t i = 0; i < len;) {
      const int n = DecodeUtf8At(p + i, len - i, &v);
      onChar(i, n, v);
      i += n;
    }
  } else {
    for (int32_t i = 0; i < len; ++i) onChar(i, 1, Cp1252ToUnicode(p[i]));
  }
}
