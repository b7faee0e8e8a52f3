#include "output/SoundFonts.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/LFileStream.h"
#include "songload/LoadMessages.h"

namespace fs = std::filesystem;

namespace {

// The header's records come first; their names are found well within this.
constexpr size_t kHeaderBytes = 64 * 1024;

uint32_t Le32(const char* p) {
  const auto* b = reinterpret_cast<const unsigned char*>(p);
  // The top byte is widened first, because shifting 0x80 or more by 24 would not fit a signed int.
  // Bytes 10 01 00 00 (hex) give 272.
  return b[0] | b[1] << 8 | b[2] << 16 | uint32_t{b[3]} << 24;
}

bool IsSoundFontFile(const fs::path& path) {
  std::string ext = path.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext == ".sf2" || ext == ".sf3";
}

// The file's first bytes, up to size; opened as song files are, so that a
// named pipe or a device is refused at once instead of blocking the reader.
// Empty with *problem set (when given) when the file cannot be read.
std::string ReadHeader(const std::string& path, size_t size = kHeaderBytes, std::string* problem = nullptr) {
  LFileStream in(path.c_str());
  if (!in.IsOpen()) {
    if (problem) *problem = OpenErrorReason(in.OpenError());
    return {};
  }
  std::string bytes(size, '\0');
  int32_t count = static_cast<int32_t>(size);
  if (const int error = in.GetBytes(bytes.data(), count); error != 0 && problem) *problem = std::strerror(error);
  bytes.resize(static_cast<size_t>(count));
  return bytes;
}

// RIFF "sfbk", whose first chunk is LIST "INFO" holding the records.
std::string InfoName(const std::string& h) {
  if (h.size() < 24 || h.compare(0, 4, "RIFF") != 0 || h.compare(8, 4, "sfbk") != 0) return {};
  if (h.compare(12, 4, "LIST") != 0 || h.compare(20, 4, "INFO") != 0) return {};
  // The LIST size counts from offset 20, so a size of 100 ends the records at 120; the smaller
  // bound keeps every read inside the bytes held.
  const size_t end = std::min<size_t>(h.size(), size_t{20} + Le32(h.data() + 16));
  for (size_t at = 24; at + 8 <= end;) {
    const uint32_t size = Le32(h.data() + at + 4);
    if (h.compare(at, 4, "INAM") == 0) {
      if (at + 8 + size > end) return {};
      std::string name = h.substr(at + 8, size);
      name.resize(std::strlen(name.c_str()));  // zero-padded
      while (!name.empty() && name.back() == ' ') name.pop_back();
      return name;
    }
    // Records are padded to even length: one of 5 bytes advances 8 + 5 + 1 = 14.
    at += 8 + size + (size & 1);
  }
  return {};
}

}  // namespace

std::vector<std::string> SoundFontFolders() {
  std::vector<std::string> folders{"/usr/share/sounds/sf2", "/usr/share/soundfonts"};
  if (const char* home = std::getenv("HOME"); home && *home)
    folders.push_back(std::string(home) + "/.local/share/soundfonts");
  return folders;
}

std::vector<InstalledSoundFont> InstalledSoundFonts(const std::vector<std::string>& folders) {
  std::vector<InstalledSoundFont> found;
  // Debian's default-GM.sf2 is a link to another SoundFont of the same folder:
  // each file is listed once, under the first name met.
  std::vector<fs::path> seen;
  for (const std::string& folder : folders) {
    std::error_code error;
    std::vector<fs::path> files;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
      if (IsSoundFontFile(it->path()) && fs::is_regular_file(it->path(), error)) files.push_back(it->path());
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
      fs::path real = fs::canonical(file, error);
      if (error) real = file;
      if (std::find(seen.begin(), seen.end(), real) != seen.end()) continue;
      seen.push_back(real);
      found.push_back({file.string(), SoundFontName(file.string())});
    }
  }
  return found;
}

bool SameSoundFontFile(const std::string& a, const std::string& b) {
  std::error_code error;
  return a == b || fs::equivalent(a, b, error);
}

std::string SoundFontName(const std::string& path) {
  std::string name = InfoName(ReadHeader(path));
  return name.empty() ? fs::path(path).filename().string() : name;
}

std::string SoundFontProblem(const std::string& path) {
  std::error_code error;
  if (fs::is_directory(path, error)) return "it is a folder";
  std::string problem;
  const std::string head = ReadHeader(path, 12, &problem);
  if (!problem.empty()) return problem;
  if (head.size() != 12 || head.compare(0, 4, "RIFF") != 0 || head.compare(8, 4, "sfbk") != 0)
    return "it is not a SoundFont (SF2 or SF3)";
  return {};
}
