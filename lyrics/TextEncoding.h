#pragma once
// Lyrics arrive as bytes in an encoding that the file does not name. A song's
// lyrics and titles are judged as a whole (lyrics/LyricsEncoding.h), so that
// its screens never mix two encodings, and decoded here for the displays,
// whatever they draw on. Decoding goes through the C library's iconv.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

/// An encoding by its iconv name, upper case: "UTF-8", "WINDOWS-1251",
/// "SHIFT_JIS".
class TextEncoding {
 public:
  static const TextEncoding kUtf8;
  static const TextEncoding kWindows1252;

  /// The encoding of this name, in any case; whether it exists is Known().
  explicit TextEncoding(std::string_view name);
  const std::string& Name() const { return mName; }
  /// Whether this system can decode it.
  bool Known() const;
  bool operator==(const TextEncoding& other) const = default;

 private:
  std::string mName;
};

/// True when all len bytes form valid UTF-8 (no overlong form, surrogate or
/// value beyond U+10FFFF).
bool IsValidUtf8(const char* bytes, int32_t len);

/// kUtf8 when all len bytes are valid UTF-8, else kWindows1252.
TextEncoding EncodingOf(const char* bytes, int32_t len);

/// Whether a decoded character may reach a display: no C0 control but the
/// line breaks (CR, LF), no DEL, no C1 control.
bool IsShownChar(char32_t c);

/// Reads characters of one encoding. UTF-8 reads a byte that begins no valid
/// sequence as Windows-1252, so that a stray byte still shows. A byte that
/// begins no character of the encoding reads as U+0000, which IsShownChar
/// refuses. An encoding iconv does not know reads as Windows-1252.
class TextDecoder {
 public:
  explicit TextDecoder(const TextEncoding& encoding);
  /// The character at p (n > 0 bytes available) and how many bytes it takes.
  int DecodeCharAt(const uint8_t* p, int32_t n, char32_t* value) const;

 private:
  struct Converter;
  bool mUtf8;
  std::shared_ptr<Converter> mConverter;  // nil for UTF-8 and Windows-1252
};

/// Appends the UTF-8 form of c to out.
void AppendUtf8(char32_t c, std::string* out);

/// The characters of len bytes decoded in encoding that may reach a display
/// (IsShownChar), as UTF-8: a song's titles and names, in its one encoding.
std::string DecodeShownText(const char* bytes, int32_t len, const TextEncoding& encoding);

/// Calls onChar(firstByte, byteCount, codePoint) for each character of the
/// len bytes, decoded by decoder.
template <class OnChar>
void ForEachChar(const char* bytes, int32_t len, const TextDecoder& decoder, OnChar onChar) {
  const auto* p = reinterpret_cast<const uint8_t*>(bytes);
  char32_t v;
  for (int32_t i = 0; i < len;) {
    const int n = decoder.DecodeCharAt(p + i, len - i, &v);
    onChar(i, n, v);
    i += n;
  }
}

/// The same, decoded in encoding.
template <class OnChar>
void ForEachChar(const char* bytes, int32_t len, const TextEncoding& encoding, OnChar onChar) {
  ForEachChar(bytes, len, TextDecoder(encoding), onChar);
}
