/*
 * Parses a whole JSON text into a JsonValue tree by recursive descent, strictly, so that malformed
 * output shows up as an error with an offset. Value looks at one character and hands over to the
 * method for that kind, and Object and Array call Value again for what they hold. They all share
 * one read position, which only moves forward, and the first failure ends the parse. Latin1Bytes
 * stands apart: it turns decoded UTF-8 text back into single bytes.
 */
#include "tests/tools/MiniJson.h"

#include <cstdlib>

namespace {

class Parser {
 public:
  // Keeps only a view, so the text must outlive the parser.
  explicit Parser(std::string_view text) : mText(text) {}

  std::optional<JsonValue> Document(std::string* error) {
    JsonValue v;
    SkipSpace();
    if (Value(v)) {
      SkipSpace();
      // Only space may follow the value: "1 2" fails here with mPos at the 2.
      if (mPos == mText.size()) return v;
      mError = "text after the value";
    }
    if (error) *error = mError + " at offset " + std::to_string(mPos);
    return std::nullopt;
  }

 private:
  // Returns false so that a caller can record the reason and give up in one statement. The
  // position stays where parsing stopped, and Document reports it as the offset.
  bool Fail(const char* why) {
    mError = why;
    return false;
  }
  void SkipSpace() {
    while (mPos < mText.size() &&
           (mText[mPos] == ' ' || mText[mPos] == '\t' || mText[mPos] == '\n' || mText[mPos] == '\r'))
      ++mPos;
  }
  bool Literal(std::string_view word) {
    if (mText.substr(mPos, word.size()) != word) return Fail("bad literal");
    mPos += word.size();
    return true;
  }
  bool Value(JsonValue& v) {
    // Bounds the recursion: 64 nested arrays pass and a 65th fails. This early return leaves the
    // count raised, which does no harm because a failure ends the whole parse.
    if (++mDepth > 64) return Fail("nested too deep");
    bool ok = false;
    if (mPos >= mText.size()) ok = Fail("value expected");
    else if (mText[mPos] == '{') ok = Object(v);
    else if (mText[mPos] == '[') ok = Array(v);
    else if (mText[mPos] == '"') {
      v.kind = JsonValue::Kind::String;
      ok = String(v.text);
    } else if (mText[mPos] == 't') {
      v.kind = JsonValue::Kind::Bool;
      v.boolean = true;
      ok = Literal("true");
    } else if (mText[mPos] == 'f') {
      v.kind = JsonValue::Kind::Bool;
      ok = Literal("false");
    } else if (mText[mPos] == 'n') {
      ok = Literal("null");
    } else {
      // Anything unrecognised lands here too, so a stray letter or bracket is reported as "bad
      // number".
      ok = Number(v);
    }
    --mDepth;
    return ok;
  }
  bool Object(JsonValue& v) {
    v.kind = JsonValue::Kind::Object;
    ++mPos;
    SkipSpace();
    if (mPos < mText.size() && mText[mPos] == '}') {
      ++mPos;
      return true;
    }
    for (;;) {
      SkipSpace();
      std::string key;
      if (mPos >= mText.size() || mText[mPos] != '"') return Fail("key expected");
      if (!String(key)) return false;
      // Checked before members[key] below creates the entry, so a repeated key is an error and
      // does not overwrite the first value.
      if (v.members.count(key)) return Fail("duplicate key");
      SkipSpace();
      if (mPos >= mText.size() || mText[mPos] != ':') return Fail("':' expected");
      ++mPos;
      SkipSpace();
      if (!Value(v.members[key])) return false;
      SkipSpace();
      if (mPos < mText.size() && mText[mPos] == ',') {
        ++mPos;
        // The loop now insists on another key, so a comma before the closing brace fails with "key
        // expected".
        continue;
      }
      if (mPos < mText.size() && mText[mPos] == '}') {
        ++mPos;
        return true;
      }
      return Fail("',' or '}' expected");
    }
  }
  bool Array(JsonValue& v) {
    v.kind = JsonValue::Kind::Array;
    ++mPos;
    SkipSpace();
    if (mPos < mText.size() && mText[mPos] == ']') {
      ++mPos;
      return true;
    }
    for (;;) {
      SkipSpace();
      // The element is built in place. The reference stays good during the nested call, which adds
      // only to the element's own items, never to this array.
      v.items.emplace_back();
      if (!Value(v.items.back())) return false;
      SkipSpace();
      if (mPos < mText.size() && mText[mPos] == ',') {
        ++mPos;
        continue;
      }
      if (mPos < mText.size() && mText[mPos] == ']') {
        ++mPos;
        return true;
      }
      return Fail("',' or ']' expected");
    }
  }
  bool Number(JsonValue& v) {
    const std::size_t start = mPos;
    auto digits = [&] {
      const std::size_t from = mPos;
      while (mPos < mText.size() && mText[mPos] >= '0' && mText[mPos] <= '9') ++mPos;
      return mPos - from;
    };
    if (mPos < mText.size() && mText[mPos] == '-') ++mPos;
    // A leading zero stands alone: in "01" the number ends after the 0, and the caller then
    // rejects the 1.
    if (mPos < mText.size() && mText[mPos] == '0') ++mPos;
    else if (digits() == 0) return Fail("bad number");
    v.integral = true;
    if (mPos < mText.size() && mText[mPos] == '.') {
      ++mPos;
      // Integral describes the spelling, not the value: 1.0 and 1e2 are both marked as not
      // integral.
      v.integral = false;
      if (digits() == 0) return Fail("bad fraction");
    }
    if (mPos < mText.size() && (mText[mPos] == 'e' || mText[mPos] == 'E')) {
      ++mPos;
      v.integral = false;
      if (mPos < mText.size() && (mText[mPos] == '+' || mText[mPos] == '-')) ++mPos;
      if (digits() == 0) return Fail("bad exponent");
    }
    v.kind = JsonValue::Kind::Number;
    // strtod needs a terminated string, which a view into the text does not give, hence the copy.
    v.number = std::strtod(std::string(mText.substr(start, mPos - start)).c_str(), nullptr);
    return true;
  }
  // Callers pass no surrogate and nothing above 0x10FFFF, so four bytes are enough. For example
  // 0xE9 becomes C3 A9.
  static void PutUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  bool Hex4(uint32_t& cp) {
    if (mPos + 4 > mText.size()) return Fail("short \\u escape");
    cp = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = mText[mPos++];
      cp <<= 4;
      if (c >= '0' && c <= '9') cp |= static_cast<uint32_t>(c - '0');
      else if (c >= 'a' && c <= 'f') cp |= static_cast<uint32_t>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F') cp |= static_cast<uint32_t>(c - 'A' + 10);
      else return Fail("bad \\u escape");
    }
    return true;
  }
  // One UTF-8 sequence, checked for shortest form and range.
  bool Utf8(std::string& out) {
    // The lead byte gives the number of continuation bytes, n. C0 and C1 are left out because they
    // could only begin an overlong form of an ASCII character.
    const auto b0 = static_cast<unsigned char>(mText[mPos]);
    int n = 0;
    uint32_t cp = 0;
    if (b0 >= 0xC2 && b0 <= 0xDF) n = 1, cp = b0 & 0x1F;
    else if (b0 >= 0xE0 && b0 <= 0xEF) n = 2, cp = b0 & 0x0F;
    else if (b0 >= 0xF0 && b0 <= 0xF4) n = 3, cp = b0 & 0x07;
    else return Fail("invalid UTF-8");
    // The last byte of the sequence is at mPos + n, so that index must lie inside the text.
    if (mPos + static_cast<std::size_t>(n) >= mText.size()) return Fail("cut UTF-8");
    for (int i = 1; i <= n; ++i) {
      const auto b = static_cast<unsigned char>(mText[mPos + static_cast<std::size_t>(i)]);
      if ((b & 0xC0) != 0x80) return Fail("invalid UTF-8");
      cp = (cp << 6) | (b & 0x3F);
    }
    // Refuses what the lead byte alone cannot rule out: E0 80 80 decodes to 0, which is too small
    // for three bytes, and ED A0 80 decodes to the surrogate D800.
    if ((n == 2 && cp < 0x800) || (n == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      return Fail("invalid UTF-8");
    out.append(mText.substr(mPos, static_cast<std::size_t>(n) + 1));
    mPos += static_cast<std::size_t>(n) + 1;
    return true;
  }
  bool String(std::string& out) {
    // Steps over the opening quote, which the caller has already seen.
    ++mPos;
    for (;;) {
      if (mPos >= mText.size()) return Fail("unterminated string");
      const auto c = static_cast<unsigned char>(mText[mPos]);
      if (c == '"') {
        ++mPos;
        return true;
      }
      if (c < 0x20) return Fail("control character in string");
      if (c >= 0x80) {
        // Utf8 advances past the whole sequence itself, so the single step below must be skipped.
        if (!Utf8(out)) return false;
        continue;
      }
      ++mPos;
      if (c != '\\') {
        out += static_cast<char>(c);
        continue;
      }
      if (mPos >= mText.size()) return Fail("cut escape");
      const char e = mText[mPos++];
      switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          uint32_t cp;
          if (!Hex4(cp)) return false;
          if (cp >= 0xD800 && cp <= 0xDBFF) {
            uint32_t low;
            // A high surrogate counts only with a low one escaped right after it. Whatever went
            // wrong in the second half, the message becomes "lone surrogate".
            if (!Literal("\\u") || !Hex4(low) || low < 0xDC00 || low > 0xDFFF)
              return Fail("lone surrogate");
            // Each half carries ten bits: D83D and DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            return Fail("lone surrogate");
          }
          PutUtf8(out, cp);
          break;
        }
        default:
          return Fail("bad escape");
      }
    }
  }

  std::string_view mText;
  std::size_t mPos = 0;
  int mDepth = 0;
  std::string mError;
};

}  // namespace

std::optional<JsonValue> ParseJson(std::string_view text, std::string* error) {
  return Parser(text).Document(error);
}

// Characters up to U+00FF have lead byte C2 or C3, whose low two bits are the top two of the
// result: C3 A9 gives 0xC0 | 0x29 = 0xE9. Any other lead byte, or one with nothing after it, gives
// nullopt. The second byte is not checked, so the input should be valid UTF-8, as parsed strings
// are.
std::optional<std::string> Latin1Bytes(const std::string& utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    if (b < 0x80) {
      out += static_cast<char>(b);
    } else if ((b == 0xC2 || b == 0xC3) && i + 1 < utf8.size()) {
      out += static_cast<char>(((b & 0x03) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3F));
    } else {
      return std::nullopt;
    }
  }
  return out;
}
