#include <sys/stat.h>

#include <cstdio>
#include <fstream>

#include "loudness/LoudnessStore.h"

std::optional<FileStamp> StampOfFile(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  // FNV-1a over the bytes: songs are small, and the hash only tells a changed
  // file from the one measured (it guards nothing against a forger).
  uint64_t hash = 0xcbf29ce484222325ull;
  char buffer[65536];
  int64_t size = 0;
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    for (std::streamsize i = 0; i < in.gcount(); ++i) {
      hash ^= static_cast<unsigned char>(buffer[i]);
      hash *= 0x100000001b3ull;
    }
    size += in.gcount();
  }
  if (in.bad()) return std::nullopt;
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  return FileStamp{size, int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec, hex};
}
