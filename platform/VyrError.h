#pragma once
// The error codes the system raises: 32-bit values, usually four-character codes.
#include <cstdint>
#include <exception>
#include <string>

constexpr int32_t FourCharCode(char a, char b, char c, char d) {
  return static_cast<int32_t>((uint32_t(uint8_t(a)) << 24) | (uint32_t(uint8_t(b)) << 16) |
                              (uint32_t(uint8_t(c)) << 8) | uint32_t(uint8_t(d)));
}

constexpr int32_t kErrAssert = FourCharCode('a', 's', 'r', 't');   // a failed check
constexpr int32_t kErrNilPointer = FourCharCode('n', 'i', 'l', 'P'); // missing object or bad index

/// A raised error code. what() gives the four-character form when all four bytes
/// are printable, else the decimal number.
class VyrError : public std::exception {
 public:
  explicit VyrError(int32_t code);
  int32_t Code() const noexcept { return mCode; }
  const char* what() const noexcept override { return mText.c_str(); }
  /// "asrt" for 0x61737274, "-1" for -1.
  static std::string CodeText(int32_t code);

 private:
  int32_t mCode;
  std::string mText;
};

/// Raises kErrAssert when cond is false.
inline void VyrAssert(bool cond) {
  if (!cond) throw VyrError(kErrAssert);
}
