#pragma once
// Length-prefixed strings (a length byte, then up to 255 characters) and the
// file descriptor record (FSSpec) that carries a path as one.
#include <cstdint>

struct FSSpec {
  unsigned char path[256];  // length byte, characters, zero fill
};

/// Raises -1 when thePath is longer than 255 characters.
FSSpec FSSpecFromPath(const char* thePath);
/// Writes at most maxPath - 1 characters and a terminator; thePath needs maxPath bytes.
void FSSpecToPath(const FSSpec& fileSpec, char* thePath, int maxPath);

int16_t PSLength(const unsigned char* pstr);
/// Copies min(length, max) characters and a terminator; dst needs max + 1 bytes.
void PSToCS(const unsigned char* src, char* dst, int16_t max);
