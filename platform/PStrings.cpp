/*
 * Converts paths between null-terminated and length-prefixed form, refusing on the way in what a
 * length byte cannot hold.
 */
#include "PStrings.h"

#include <cstring>

#include "VyrError.h"

FSSpec FSSpecFromPath(const char* thePath) {
  FSSpec fileSpec{};
  const std::size_t len = std::strlen(thePath);
  if (len > 255) throw VyrError(-1);
  fileSpec.path[0] = static_cast<unsigned char>(len);
  std::memcpy(fileSpec.path + 1, thePath, len);
  return fileSpec;
}

void FSSpecToPath(const FSSpec& fileSpec, char* thePath, int maxPath) {
  if (maxPath <= 0) return;
  // One byte stays free for the terminator: maxPath 100 copies at most 99. The cap keeps the cast
  // within int16_t.
  PSToCS(fileSpec.path, thePath, static_cast<int16_t>(maxPath - 1 > 255 ? 255 : maxPath - 1));
}

int16_t PSLength(const unsigned char* pstr) { return pstr[0]; }

void PSToCS(const unsigned char* src, char* dst, int16_t max) {
  int16_t n = PSLength(src);
  if (max < n) n = max < 0 ? 0 : max;
  std::memcpy(dst, src + 1, static_cast<std::size_t>(n));
  dst[n] = '\0';
}
