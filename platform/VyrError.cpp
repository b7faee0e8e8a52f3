/*
 * Builds a code's text once, at construction, from the highest byte down, so that what() only
 * returns stored text.
 */
#include "VyrError.h"

VyrError::VyrError(int32_t code) : mCode(code), mText(CodeText(code)) {}

std::string VyrError::CodeText(int32_t code) {
  const uint32_t u = static_cast<uint32_t>(code);
  std::string text;
  for (int shift = 24; shift >= 0; shift -= 8) {
    const char c = static_cast<char>((u >> shift) & 0xFF);
    if (c < 0x20 || c > 0x7E) return std::to_string(code);
    text += c;
  }
  return text;
}
