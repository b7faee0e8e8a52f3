#include "karaoke/TextEncoding.h"

namespace {

// Windows-1252 differs from Latin-1 only in 0x80..0x9F. The five unassigned
// bytes map to the C1 control of the same value, as Windows itself does.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char32_t Cp1252ToUnicode(uint8_t b) {
  return (b >= 0x80 && b < 0xA0) ? kCp1252High[b - 0x80] : char32_t(b);
}

// Length of the valid UTF-8 sequence at p (at most n bytes available) and its
// value; 0 when the bytes there are not valid UTF-8.
int DecodeUtf8At(const uint8_t* p, int32_t n, char32_t* value) {
  const uint8_t b0 = p[0];
  if (b0 < 0x80) {
    *value = b0;
    return 1;
  }
  int len;
  char32_t v, min;
  if ((b0 & 0xE0) == 0xC0) {
    len = 2, v = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3, v = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4, v = b0 & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  if (len > n) return 0;
  for (int i = 1; i < len; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0;
    v = (v << 6) | (p[i] & 0x3F);
  }
  if (v < min || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return 0;
  *value = v;
  return len;
}

}  // namespace

bool IsValidUtf8(const char* bytes, int32_t len) {
  const auto* p = reinterpret_cast<const uint8_t*>(bytes);
  char32_t v;
  for (int32_t i = 0; i < len;) {
    const int n = DecodeUtf8At(p + i, len - i, &v);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

TextEncoding EncodingOf(const char* bytes, int32_t len) {
  return IsValidUtf8(bytes, len) ? TextEncoding::kUtf8 : TextEncoding::kWindows1252;
}

int DecodeCharAt(const uint8_t* p, int32_t n, TextEncoding encoding, char32_t* value) {
  if (encoding == TextEncoding::kUtf8) {
    if (const int len = DecodeUtf8At(p, n, value)) return len;
  }
  *value = Cp1252ToUnicode(p[0]);
  return 1;
}

void AppendUtf8(char32_t c, std::string* out) {
  if (c < 0x80) {
    *out += static_cast<char>(c);
  } else if (c < 0x800) {
    *out += static_cast<char>(0xC0 | (c >> 6));
    *out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    *out += static_cast<char>(0xE0 | (c >> 12));
    *out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    *out += static_cast<char>(0xF0 | (c >> 18));
    *out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    *out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (c & 0x3F));
  }
}
