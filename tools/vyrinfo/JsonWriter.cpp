/*
 * Builds compact JSON text in mText through calls made in document order. A stack of open
 * containers, mOpen, holds each one's closing bracket and whether it has content, which decides
 * where commas go. Values pass through BeforeValue first; inside an object, Key must precede each
 * value and writes the comma itself.
 */
#include "tools/vyrinfo/JsonWriter.h"

#include <algorithm>
#include <cstdio>

#include "platform/VyrError.h"

void JsonWriter::BeforeValue() {
  // Key has already written the comma and marked the object as non-empty, so the value only clears
  // the flag.
  if (mAfterKey) {
    mAfterKey = false;
    return;
  }
  if (!mOpen.empty()) {
    // Inside an object every value comes after its key.
    VyrAssert(mOpen.back().close == ']');
    if (mOpen.back().hasValue) mText += ',';
    mOpen.back().hasValue = true;
  }
}

void JsonWriter::Open(char open, char close) {
  BeforeValue();
  mText += open;
  // Pushed after BeforeValue, so the comma is decided by the parent container.
  mOpen.push_back({close, false});
}

void JsonWriter::Close(char close) {
  // The mAfterKey check catches an object closed between a key and its value.
  VyrAssert(!mOpen.empty() && mOpen.back().close == close && !mAfterKey);
  mOpen.pop_back();
  mText += close;
}

void JsonWriter::BeginObject() { Open('{', '}'); }
void JsonWriter::EndObject() { Close('}'); }
void JsonWriter::BeginArray() { Open('[', ']'); }
void JsonWriter::EndArray() { Close(']'); }

void JsonWriter::Key(std::string_view name) {
  VyrAssert(!mOpen.empty() && mOpen.back().close == '}' && !mAfterKey);
  if (mOpen.back().hasValue) mText += ',';
  mOpen.back().hasValue = true;
  // Calls WriteString directly because BeforeValue would assert here, inside an object with no key
  // pending.
  WriteString(name);
  mText += ':';
  mAfterKey = true;
}

void JsonWriter::Latin1String(const void* bytes, std::size_t length) {
  Latin1String(std::string_view(static_cast<const char*>(bytes), length));
}

void JsonWriter::Latin1String(std::string_view bytes) {
  BeforeValue();
  WriteString(bytes);
}

void JsonWriter::Utf8String(std::string_view text) {
  BeforeValue();
  WriteString(text, false);
}

void JsonWriter::WriteString(std::string_view bytes, bool latin1) {
  static constexpr char kHex[] = "0123456789abcdef";
  mText += '"';
  for (const char ch : bytes) {
    // Where char is signed, bytes from 0x80 up would otherwise be negative and pass the control
    // character test.
    const auto b = static_cast<unsigned char>(ch);
    switch (b) {
      case '"': mText += "\\\""; break;
      case '\\': mText += "\\\\"; break;
      case '\n': mText += "\\n"; break;
      case '\r': mText += "\\r"; break;
      case '\t': mText += "\\t"; break;
      case '\b': mText += "\\b"; break;
      case '\f': mText += "\\f"; break;
      default:
        if (b < 0x20) {
          mText += "\\u00";
          mText += kHex[b >> 4];
          mText += kHex[b & 0xF];
        } else if (b < 0x80 || !latin1) {
          mText += static_cast<char>(b);
        } else {
          // U+0080..U+00FF in UTF-8: two bytes.
          mText += static_cast<char>(0xC0 | (b >> 6));
          mText += static_cast<char>(0x80 | (b & 0x3F));
        }
    }
  }
  mText += '"';
}

void JsonWriter::Int(int64_t value) {
  BeforeValue();
  mText += std::to_string(value);
}

void JsonWriter::Fraction(double value) {
  BeforeValue();
  char text[8];
  // Out-of-range numbers are pinned, so 1.7 gives 1.00.
  std::snprintf(text, sizeof text, "%.2f", std::clamp(value, 0.0, 1.0));
  mText += text;
}

void JsonWriter::Bool(bool value) {
  BeforeValue();
  mText += value ? "true" : "false";
}

void JsonWriter::Null() {
  BeforeValue();
  mText += "null";
}
