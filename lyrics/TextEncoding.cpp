#include "lyrics/TextEncoding.h"

#include <iconv.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <mutex>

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

std::string UpperCase(std::string_view name) {
  std::string s(name);
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::toupper(c)); });
  return s;
}

constexpr const char* kUnicode = "UTF-32LE";
// The longest character of the encodings lyrics come in (GB18030 has four bytes).
constexpr int kMaxCharBytes = 4;

}  // namespace

const TextEncoding TextEncoding::kUtf8{"UTF-8"};
const TextEncoding TextEncoding::kWindows1252{"WINDOWS-1252"};

TextEncoding::TextEncoding(std::string_view name) : mName(UpperCase(name)) {}

bool TextEncoding::Known() const {
  const iconv_t cd = iconv_open(kUnicode, mName.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  iconv_close(cd);
  return true;
}

// One iconv descriptor, shared by the copies of a decoder; a descriptor keeps
// state between calls, so one call at a time.
struct TextDecoder::Converter {
  explicit Converter(iconv_t d) : cd(d) {}
  ~Converter() { iconv_close(cd); }
  std::mutex lock;
  iconv_t cd;
};

TextDecoder::TextDecoder(const TextEncoding& encoding) : mUtf8(encoding == TextEncoding::kUtf8) {
  if (mUtf8 || encoding == TextEncoding::kWindows1252) return;
  const iconv_t cd = iconv_open(kUnicode, encoding.Name().c_str());
  if (cd != reinterpret_cast<iconv_t>(-1)) mConverter = std::make_shared<Converter>(cd);
}

int TextDecoder::DecodeCharAt(const uint8_t* p, int32_t n, char32_t* value) const {
  if (mUtf8) {
    if (const int len = DecodeUtf8At(p, n, value)) return len;
  }
  if (!mConverter) {
    *value = Cp1252ToUnicode(p[0]);
    return 1;
  }
  std::lock_guard lock(mConverter->lock);
  // The shortest run of bytes that makes one character: iconv says EINVAL
  // while a character is incomplete.
  for (int len = 1; len <= std::min(n, kMaxCharBytes); ++len) {
    iconv(mConverter->cd, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(reinterpret_cast<const char*>(p));
    size_t inLeft = static_cast<size_t>(len);
    uint8_t out[8];
    char* outP = reinterpret_cast<char*>(out);
    size_t outLeft = sizeof out;
    const size_t done = iconv(mConverter->cd, &in, &inLeft, &outP, &outLeft);
    if (done != static_cast<size_t>(-1) && inLeft == 0 && outLeft <= sizeof out - 4) {
      *value = char32_t(out[0]) | char32_t(out[1]) << 8 | char32_t(out[2]) << 16 | char32_t(out[3]) << 24;
      return len;
    }
    if (errno != EINVAL) break;
  }
  *value = 0;
  return 1;
}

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

bool IsShownChar(char32_t c) {
  if (c == '\r' || c == '\n') return true;
  return c >= 0x20 && c != 0x7F && !(c >= 0x80 && c < 0xA0);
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

std::string DecodeShownText(const char* bytes, int32_t len, const TextEncoding& encoding) {
  std::string out;
  ForEachChar(bytes, len, encoding, [&](int32_t, int, char32_t c) {
    if (IsShownChar(c)) AppendUtf8(c, &out);
  });
  return out;
}
