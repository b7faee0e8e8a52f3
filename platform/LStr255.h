/*
 * Keeps the length byte and the text in one fixed array, so a copy owns its bytes; Assign fills it
 * and the readers take their extent from the first byte.
 */
#pragma once
// A string of at most 255 bytes stored length-prefixed; longer input is cut.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

class LStr255 {
 public:
  LStr255() { mStr[0] = 0; }
  LStr255(const char* cstr) { Assign(cstr, std::strlen(cstr)); }
  LStr255(const void* bytes, std::size_t len) { Assign(bytes, len); }

  void Assign(const void* bytes, std::size_t len) {
    // Cut before the cast: 300 bytes store 255, where the cast alone would keep 44.
    if (len > 255) len = 255;
    mStr[0] = static_cast<unsigned char>(len);
    std::memcpy(mStr + 1, bytes, len);
  }

  uint8_t Length() const { return mStr[0]; }
  bool IsEmpty() const { return mStr[0] == 0; }
  /// The length-prefixed form.
  const unsigned char* PStr() const { return mStr; }
  const char* Chars() const { return reinterpret_cast<const char*>(mStr + 1); }
  std::string_view View() const { return {Chars(), Length()}; }

  bool operator==(const LStr255& other) const { return View() == other.View(); }

 private:
  unsigned char mStr[256];
};
