/*
 * Turns playlist text into entries the system can open, and entries back into playlist text. A
 * read goes through ParseM3u line by line: an #EXTINF line fills a pending entry, and the next
 * path line either completes it or drops it with a note. Two encodings are in play, since paths
 * are wanted in the system's encoding and titles in UTF-8, while the playlist itself may use
 * either. A write builds the whole text in memory before a ReplacingFile puts it in place.
 */
#include "playlist/M3u.h"

#include <langinfo.h>
#include <strings.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "playlist/Recode.h"
#include "lyrics/TextEncoding.h"
#include "platform/ReplacingFile.h"

namespace playlist {
namespace {

// The size test comes first because the pointer arithmetic would otherwise start before the text.
bool EndsWithNoCase(std::string_view text, std::string_view end) {
  return text.size() >= end.size() &&
         strncasecmp(text.data() + text.size() - end.size(), end.data(), end.size()) == 0;
}

// The result is a view into the caller's bytes, not a copy. Dropping '\r' lets files with CRLF
// line ends read like those with plain newlines.
std::string_view Trim(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

// "scheme://...": letters first, then letters, digits, '+', '-' or '.'.
bool IsUrl(std::string_view line, std::string_view* scheme) {
  const size_t colon = line.find("://");
  if (colon == std::string_view::npos || colon == 0) return false;
  for (size_t i = 0; i < colon; ++i) {
    // Unsigned, because isdigit must not be given a negative value, which a byte above 127 could
    // be as a plain char.
    const unsigned char c = line[i];
    const bool letter = (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
    if (!letter && (i == 0 || !(isdigit(c) || c == '+' || c == '-' || c == '.'))) return false;
  }
  *scheme = line.substr(0, colon);
  return true;
}

// Setting bit 0x20 folds upper case to lower, so 'F' and 'f' both give 15; -1 marks a character
// that is no hex digit.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if ((c | 0x20) >= 'a' && (c | 0x20) <= 'f') return (c | 0x20) - 'a' + 10;
  return -1;
}

std::string PercentDecoded(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    // Both digits must exist and be hex, else the '%' is kept as it stands: "%20" becomes a space
    // (2 * 16 + 0 = 32), while "100%" stays unchanged. Decoded output is not scanned again, so
    // "%2541" gives "%41".
    if (s[i] == '%' && i + 2 < s.size() && HexValue(s[i + 1]) >= 0 && HexValue(s[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(s[i + 1]) * 16 + HexValue(s[i + 2]));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

// "#EXTINF:123,Artist - Title" (attributes between the length and the comma
// are ignored).
void ReadExtinf(std::string_view rest, Entry* pending) {
  const size_t comma = rest.find(',');
  // Without a comma the position is npos, and substr then takes the whole rest as the length.
  const std::string_view length = rest.substr(0, comma);
  char* end = nullptr;
  // strtol needs a terminating NUL, which a view into the playlist does not have.
  const std::string lengthText(length);
  const long seconds = strtol(lengthText.c_str(), &end, 10);
  // When no digits were read, end still points at the start. "215" gives 215; "0", "-1", "abc" and
  // "1000000" all give -1.
  pending->seconds = (end != lengthText.c_str() && seconds > 0 && seconds < 1000000) ? static_cast<int>(seconds) : -1;
  pending->title = comma == std::string_view::npos ? std::string() : std::string(Trim(rest.substr(comma + 1)));
}

// A line of the playlist as a note shows it, whole: decoded from the
// playlist's encoding, each control character (NUL and escape among them)
// written as \xNN and each byte that begins no character as U+FFFD, so that
// a note neither drives the terminal nor ends early.
std::string Shown(std::string_view text, const std::string& encoding) {
  const TextEncoding textEncoding(encoding);
  const bool utf8 = textEncoding == TextEncoding::kUtf8;
  std::string out;
  ForEachChar(text.data(), static_cast<int32_t>(text.size()), textEncoding, [&](int32_t at, int n, char32_t c) {
    const auto first = static_cast<unsigned char>(text[static_cast<size_t>(at)]);
    // UTF-8's decoder reads a stray byte as Windows-1252; another decoder gives U+0000.
    const bool noCharacter = utf8 ? n == 1 && first >= 0x80 : c == 0 && first != 0;
    if (noCharacter) {
      AppendUtf8(0xFFFD, &out);
    } else if (!IsShownChar(c) || c == '\r' || c == '\n') {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned>(c));
      out += escaped;
    } else {
      AppendUtf8(c, &out);
    }
  });
  return out;
}

std::string Quoted(std::string_view line, const std::string& encoding) { return "\"" + Shown(line, encoding) + "\""; }

}  // namespace

bool IsPlaylistPath(std::string_view path) {
  return EndsWithNoCase(path, ".m3u") || EndsWithNoCase(path, ".m3u8");
}

bool IsUtf8Playlist(std::string_view path) { return EndsWithNoCase(path, ".m3u8"); }

std::string SystemEncoding() {
  const char* codeset = nl_langinfo(CODESET);
  // The C locale's "ANSI_X3.4-1968" would refuse every byte above 127, which
  // a program that never set its locale should not impose on file names.
  if (codeset == nullptr || *codeset == '\0' || strcmp(codeset, "ANSI_X3.4-1968") == 0) return "UTF-8";
  return codeset;
}

// Notes quote the line in the playlist's own encoding, while the path tested on disk has been
// converted to the system's.
ReadResult ParseM3u(std::string_view bytes, const std::string& folder, bool utf8,
                    const std::string& systemEncoding) {
  // The mark has to go before the first line is examined, or that line would not begin with '#'
  // and would be taken for a path.
  if (bytes.starts_with("\xEF\xBB\xBF")) {
    bytes.remove_prefix(3);
    utf8 = true;
  }
  const std::string textEncoding = utf8 ? "UTF-8" : systemEncoding;
  ReadResult result;
  Entry pending;
  // Blank and '#' lines count too, so the number in a note matches what a text editor shows.
  int lineNumber = 0;
  while (!bytes.empty()) {
    const size_t newline = bytes.find('\n');
    const std::string_view line = Trim(bytes.substr(0, newline));
    // A last line without a newline empties the view; npos + 1 would wrap to 0 and the loop would
    // never end.
    bytes.remove_prefix(newline == std::string_view::npos ? bytes.size() : newline + 1);
    ++lineNumber;
    if (line.empty()) continue;
    const std::string where = "line " + std::to_string(lineNumber) + ": ";
    if (line.front() == '#') {
      if (line.starts_with("#EXTINF:")) ReadExtinf(line.substr(8), &pending);
      // Other '#' lines, #EXTM3U among them, are passed over without touching the pending entry,
      // so they may stand between an #EXTINF line and its path.
      continue;
    }
    std::string path;
    std::string_view scheme;
    if (IsUrl(line, &scheme)) {
      if (scheme.size() != 4 || strncasecmp(scheme.data(), "file", 4) != 0 || line.size() < 8 || line[7] != '/') {
        result.notes.push_back(where + Quoted(line, textEncoding) + " is a web address, not a file; skipped");
        pending = Entry();
        continue;
      }
      path = PercentDecoded(line.substr(7));
    } else {
      path = std::string(line);
    }
    // The system's file names are in its own encoding; a .m3u8 names them in UTF-8.
    if (textEncoding != systemEncoding) {
      // A name that cannot be converted keeps its bytes and is still looked up as it is.
      if (auto converted = Recode(path, textEncoding, systemEncoding)) path = *converted;
    }
    if (path.front() != '/') path = folder + "/" + path;
    // This works on the text alone, without consulting the disk: "/m/lists/../a.mid" becomes
    // "/m/a.mid".
    path = std::filesystem::path(path).lexically_normal().string();
    struct stat info {};
    // No file name holds a NUL: the system would see the name cut there.
    if (path.find('\0') != std::string::npos || stat(path.c_str(), &info) != 0) {
      result.notes.push_back(where + Quoted(line, textEncoding) + ": no such file; skipped");
    } else if (!S_ISREG(info.st_mode)) {
      result.notes.push_back(where + Quoted(line, textEncoding) + " is not a file; skipped");
    } else {
      pending.path = path;
      // The title has stayed in the playlist's encoding until here. One that cannot be converted
      // is emptied, but the song is kept.
      if (textEncoding != "UTF-8") {
        pending.title = Recode(pending.title, textEncoding, "UTF-8").value_or(std::string());
      }
      result.entries.push_back(std::move(pending));
    }
    // Reset after a skipped song as well, so that its title and length do not pass to the next
    // one.
    pending = Entry();
  }
  return result;
}

ReadResult ReadM3u(const std::string& path, const std::string& systemEncoding) {
  struct stat info {};
  std::ifstream in;
  // The type is tested before opening, since opening a named pipe could block until a writer
  // appears.
  if (stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) in.open(path, std::ios::binary);
  std::ostringstream bytes;
  // For an empty file this sets the fail bit of bytes, not of in, so an empty playlist gives no
  // entries and no note.
  if (in) bytes << in.rdbuf();
  if (!in.is_open() || in.bad()) {
    ReadResult result;
    result.notes.push_back("the playlist " + Quoted(path, systemEncoding) + " cannot be read");
    return result;
  }
  const std::string folder = std::filesystem::path(path).parent_path().string();
  return ParseM3u(bytes.str(), folder.empty() ? "." : folder, IsUtf8Playlist(path), systemEncoding);
}

std::string FormatM3u(const std::vector<Entry>& entries, const std::string& path,
                      const std::string& systemEncoding) {
  const bool utf8 = IsUtf8Playlist(path);
  std::string folder = std::filesystem::path(path).parent_path().lexically_normal().string();
  // The closing slash makes the prefix test match whole folder names: "/m/a/" does not match
  // "/m/ab/x.mid".
  if (!folder.empty() && folder.back() != '/') folder += '/';
  std::string text = "#EXTM3U\n";
  for (const Entry& entry : entries) {
    if (!entry.title.empty() || entry.seconds >= 0) {
      // A title the system's encoding cannot hold is written empty; the length still goes out.
      const std::string title =
          utf8 ? entry.title : Recode(entry.title, "UTF-8", systemEncoding).value_or(std::string());
      text += "#EXTINF:" + std::to_string(entry.seconds) + "," + title + "\n";
    }
    std::string line = entry.path;
    if (!folder.empty() && line.starts_with(folder)) line.erase(0, folder.size());
    // If conversion fails, the path's original bytes are written.
    if (utf8) line = Recode(line, systemEncoding, "UTF-8").value_or(line);
    text += line + "\n";
  }
  return text;
}

std::string WriteM3u(const std::vector<Entry>& entries, const std::string& path,
                     const std::string& systemEncoding) {
  ReplacingFile file(path);
  // Each step runs only if the one before it succeeded, and Error then tells why the chain
  // stopped.
  if (file.Ok() && file.Write(FormatM3u(entries, path, systemEncoding)) && file.Commit()) return {};
  return file.Error();
}

}  // namespace playlist
