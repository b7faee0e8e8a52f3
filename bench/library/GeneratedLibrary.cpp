/*
 * Builds a large set of song files out of the usable ones in a corpus. The constructor first
 * gathers the sources and a vocabulary from their titles, artists and words, then writes the
 * copies, cycling through the sources and drawing each new title and artist from that vocabulary.
 * Every early return leaves mOk false, and the destructor still removes what had been written by
 * then.
 */
#include "bench/library/GeneratedLibrary.h"

#include <stdlib.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "library/SongFacts.h"
#include "midi/smfwrite/Lcg.h"
#include "midi/smfwrite/SmfWriter.h"

namespace {

constexpr uintmax_t kLargestCopied = 200 * 1024;
constexpr int kSongsPerFolder = 1000;

struct Source {
  std::string bytes;
  size_t firstTrackData;  // where the first track chunk's events begin; 0 when none
};

// The casts through unsigned char keep a byte of 0x80 or more from being sign-extended over the
// others. The caller must ensure that four bytes exist at the offset.
uint32_t Be32(const std::string& b, size_t at) {
  return static_cast<uint32_t>(static_cast<unsigned char>(b[at]) << 24 | static_cast<unsigned char>(b[at + 1]) << 16 |
                               static_cast<unsigned char>(b[at + 2]) << 8 | static_cast<unsigned char>(b[at + 3]));
}

// Walks the chunks, each a 4-byte type, a 4-byte length and its data. With a 6-byte header chunk
// the first track starts at 14, so 22 is returned. A first track cut short by the end of the file
// gives 0, like a missing one.
size_t FirstTrackData(const std::string& b) {
  size_t at = 0;
  while (at + 8 <= b.size()) {
    const uint32_t len = Be32(b, at + 4);
    if (b.compare(at, 4, "MTrk") == 0) return at + 8 + len <= b.size() ? at + 8 : 0;
    at += 8 + static_cast<size_t>(len);
  }
  return 0;
}

/// The song's bytes with a Track Name event of title first in its first track.
std::string Retitled(const Source& s, const std::string& title) {
  // A delta time of 0 leaves the timing of the events that follow unchanged.
  smf::Bytes event = smf::Vlq(0);
  event.push_back(0xFF);
  event.push_back(0x03);
  smf::Append(event, smf::Vlq(static_cast<uint32_t>(title.size())));
  event.insert(event.end(), title.begin(), title.end());
  std::string out = s.bytes;
  out.insert(s.firstTrackData, reinterpret_cast<const char*>(event.data()), event.size());
  // The chunk's length lies just before the insertion point, so it has not moved. A 5-letter title
  // makes a 9-byte event, and the length grows by 9.
  const uint32_t len = Be32(out, s.firstTrackData - 4) + static_cast<uint32_t>(event.size());
  for (int i = 0; i < 4; ++i) out[s.firstTrackData - 4 + i] = static_cast<char>(len >> (24 - 8 * i));
  return out;
}

void AddWords(const std::string& text, std::set<std::string>* words) {
  std::string word;
  // The added space flushes the last word. Bytes from 0x80 up count as letters, which keeps UTF-8
  // words whole; the limits of 3 and 12 are in bytes.
  for (char c : text + " ") {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x80 || std::isalpha(u)) {
      word += c;
    } else {
      if (word.size() >= 3 && word.size() <= 12) words->insert(word);
      word.clear();
    }
  }
}

}  // namespace

GeneratedLibrary::GeneratedLibrary(const std::string& corpus, int64_t songs) {
  std::vector<Source> sources;
  std::set<std::string> vocabulary;
  std::error_code ec;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(corpus, ec)) {
    if (!entry.is_regular_file() || entry.file_size() > kLargestCopied) continue;
    const SongReading reading = ReadSongFacts(entry.path().string());
    if (!reading.isSong) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    Source s{std::string(std::istreambuf_iterator<char>(in), {}), 0};
    s.firstTrackData = FirstTrackData(s.bytes);
    if (s.firstTrackData == 0) continue;
    sources.push_back(std::move(s));
    AddWords(reading.facts.title + " " + reading.facts.artist + " " + reading.facts.words, &vocabulary);
  }
  if (sources.empty() || vocabulary.empty()) return;
  const std::vector<std::string> words(vocabulary.begin(), vocabulary.end());

  char pattern[] = "/tmp/vyr-library-bench-XXXXXX";
  if (!mkdtemp(pattern)) return;
  // Set only once the folder exists, since the destructor deletes whatever mRoot names.
  mRoot = pattern;
  std::filesystem::create_directory(Songs(), ec);
  smf::Lcg random(20270102);
  for (int64_t i = 0; i < songs; ++i) {
    const std::string folder = Songs() + "/" + std::to_string(i / kSongsPerFolder);
    if (i % kSongsPerFolder == 0) std::filesystem::create_directory(folder, ec);
    std::string title;
    for (uint32_t n = 2 + random.Next(3); n > 0; --n) title += (title.empty() ? "" : " ") + words[random.Next(static_cast<uint32_t>(words.size()))];
    const std::string artist = words[random.Next(static_cast<uint32_t>(words.size()))];
    // The number keeps paths distinct when artist and title repeat. The words hold only letters
    // and high bytes, so none can bring in a slash.
    const std::string path = folder + "/" + artist + " - " + title + " " + std::to_string(i) + ".kar";
    const std::string bytes = Retitled(sources[static_cast<size_t>(i) % sources.size()], title);
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) return;
    mFiles.push_back(path);
    mTitles.push_back(title);
    mBytes += static_cast<int64_t>(bytes.size());
  }
  mOk = true;
}

GeneratedLibrary::~GeneratedLibrary() {
  std::error_code ec;
  if (!mRoot.empty()) std::filesystem::remove_all(mRoot, ec);
}
