#pragma once
// File data and the synthesizer's records are big-endian: values are read
// from and written to their bytes here, never by laying an integer over them.
#include <cstdint>

/// The big-endian value of the two, three or four bytes at p.
constexpr uint16_t ReadBE16(const unsigned char* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
constexpr uint32_t ReadBE24(const unsigned char* p) {
  return (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
}
constexpr uint32_t ReadBE32(const unsigned char* p) { return (uint32_t{p[0]} << 24) | ReadBE24(p + 1); }
/// The little-endian value of the four bytes at p (RIFF wrappers).
constexpr uint32_t ReadLE32(const unsigned char* p) {
  return (uint32_t{p[3]} << 24) | (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
}

/// value in big-endian order into the two or four bytes at p.
constexpr void WriteBE16(uint16_t value, unsigned char* p) {
  p[0] = static_cast<unsigned char>(value >> 8);
  p[1] = static_cast<unsigned char>(value);
}
constexpr void WriteBE32(uint32_t value, unsigned char* p) {
  WriteBE16(static_cast<uint16_t>(value >> 16), p);
  WriteBE16(static_cast<uint16_t>(value), p + 2);
}
