// Library benchmark: generates libraries of songs from the corpus (10,000 and
// 100,000 by default) in a temporary folder, removed after, and prints beside
// their targets: the first scan's songs/s (with the time of only reading the
// files' bytes, for scale), an unchanged rescan, search latency over 1,000
// queries of 2-3 prefixes, the database's size per song and the peak memory
// while scanning.
//
//   library_bench [SONGS...]
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <vector>

#include "bench/MachineState.h"
#include "bench/ProcessMemory.h"
#include "bench/library/GeneratedLibrary.h"
#include "library/LibraryDb.h"
#include "library/LibraryScanner.h"
#include "midi/smfwrite/Lcg.h"

namespace {

constexpr double kTargetSongsPerSecond = 2000;
constexpr double kTargetRescanSeconds = 0.5;  // at 10,000 songs
constexpr double kTargetSearchP99Ms = 10;     // at 100,000 songs
constexpr double kTargetPeakMb = 100;
constexpr int kQueries = 1000;

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

const char* Verdict(bool met) { return met ? "met" : "NOT met"; }

// Gives the time that reading alone takes, a scale for the scan's figure. The last read of a file
// usually comes up short and fails, so gcount decides whether it brought data: 100,000 bytes
// arrive as 65,536, then 34,464, then nothing, which ends the loop.
double ReadAllBytes(const std::vector<std::string>& files) {
  const auto start = Clock::now();
  std::vector<char> buffer(1 << 16);
  for (const std::string& path : files) {
    std::ifstream in(path, std::ios::binary);
    while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0) {
    }
  }
  return Since(start);
}

// Runs one scan to its end: cancel is never set here, and the counts start afresh for each call,
// so the first scan and the rescan can be told apart.
ScanCounts Scan(LibraryDb& db, const std::string& folder) {
  std::atomic<bool> cancel{false};
  std::mutex lock;
  ScanCounts counts;
  ScanFolders(db, {folder}, cancel, &counts, &lock);
  return counts;
}

/// 2-3 prefixes (2 letters or more) of the words of a title given.
std::string Query(const GeneratedLibrary& library, smf::Lcg& random) {
  const std::string& title = library.Titles()[random.Next(static_cast<uint32_t>(library.Titles().size()))];
  std::vector<std::string> words;
  for (size_t at = 0; at < title.size();) {
    size_t end = title.find(' ', at);
    if (end == std::string::npos) end = title.size();
    words.push_back(title.substr(at, end - at));
    at = end + 1;
  }
  std::string query;
  // Two or three words, but no more than the title has.
  const size_t n = std::min<size_t>(words.size(), 2 + random.Next(2));
  for (size_t i = 0; i < n; ++i) {
    const std::string& w = words[i];
    // For a 5-byte word the draw is from 4 values, so the prefix is 2 to 5 bytes long. The inner
    // max keeps the range from becoming 0, and the min below keeps the prefix within a very short
    // word.
    const size_t len = 2 + random.Next(static_cast<uint32_t>(std::max<size_t>(w.size() - 1, 1)));
    query += (query.empty() ? "" : " ") + w.substr(0, std::min(len, w.size()));
  }
  return query;
}

// Measures one library size from generation to database size. The result is 1 when the library or
// database cannot be made or the first scan's count is off; a missed target is only printed. The
// library is declared before the database, so its folder is removed last.
int Run(const std::string& corpus, int64_t songs) {
  std::printf("== %lld songs\n", static_cast<long long>(songs));
  auto start = Clock::now();
  const GeneratedLibrary library(corpus, songs);
  if (!library.Ok()) {
    std::printf("  the library could not be generated from %s\n", corpus.c_str());
    return 1;
  }
  std::printf("  generated in %.1f s: %.1f MB in %s\n", Since(start), static_cast<double>(library.Bytes()) / 1e6,
              library.Songs().c_str());

  const double readSeconds = ReadAllBytes(library.Files());
  std::printf("  only reading the bytes (warm caches): %.2f s, %.0f files/s\n", readSeconds,
              static_cast<double>(songs) / readSeconds);

  int status = 0;
  {
    LibraryDb::Opened opened = LibraryDb::Open(library.Database());
    if (!opened.db) {
      std::printf("  %s\n", opened.notice.c_str());
      return 1;
    }
    LibraryDb& db = *opened.db;
    db.AddFolder(library.Songs());
    // Generating the library may have raised the peak already, so it is reset just before the
    // scan, and VmHWM is read right after it, before the rescan can add to it.
    ResetPeak();
    const int64_t residentKb = StatusKb("VmRSS");
    start = Clock::now();
    const ScanCounts first = Scan(db, library.Songs());
    const double scanSeconds = Since(start);
    const double peakMb = static_cast<double>(StatusKb("VmHWM")) / 1024;
    // Based on the songs the scan reports as read rather than on the number asked for; a
    // difference between the two is reported below.
    const double perSecond = static_cast<double>(first.read) / scanSeconds;
    std::printf("  first scan: %lld songs in %.2f s, %.0f songs/s (%u reading threads); target >= %.0f: %s\n",
                static_cast<long long>(first.read), scanSeconds, perSecond, ScanReaderThreads(), kTargetSongsPerSecond,
                Verdict(perSecond >= kTargetSongsPerSecond));
    std::printf("  peak memory while scanning: %.1f MB (%.1f MB resident before); target <= %.0f MB: %s\n", peakMb,
                static_cast<double>(residentKb) / 1024, kTargetPeakMb, Verdict(peakMb <= kTargetPeakMb));
    if (first.read != songs) {
      std::printf("  MISMATCH: %lld songs read of %lld\n", static_cast<long long>(first.read),
                  static_cast<long long>(songs));
      status = 1;
    }

    start = Clock::now();
    const ScanCounts again = Scan(db, library.Songs());
    const double rescan = Since(start);
    // The target grows with the library: 0.5 s at 10,000 songs becomes 5 s at 100,000.
    const double rescanTarget = kTargetRescanSeconds * static_cast<double>(songs) / 10000;
    std::printf("  unchanged rescan: %lld songs in %.3f s; target <= %.2f s (%.1f s per 10,000): %s\n",
                static_cast<long long>(again.unchanged), rescan, rescanTarget, kTargetRescanSeconds,
                Verdict(rescan <= rescanTarget));

    // A fixed seed makes the queries repeatable for the same titles.
    smf::Lcg random(7);
    std::vector<std::pair<double, std::string>> timed;
    int64_t found = 0;
    for (int i = 0; i < kQueries; ++i) {
      // Built before the clock starts, so that only the search itself is timed.
      const std::string query = Query(library, random);
      start = Clock::now();
      found += static_cast<int64_t>(db.Find(query).size());
      timed.emplace_back(Since(start) * 1000, query);
    }
    // Pairs sort by time first, so the times copied from them are in ascending order, as the
    // percentiles and the maximum need, and each query stays beside its time.
    std::sort(timed.begin(), timed.end());
    std::vector<double> ms;
    for (const auto& t : timed) ms.push_back(t.first);
    const double p50 = ms[ms.size() / 2];
    // With 1,000 queries this is index 990, leaving nine slower ones above it. The verdict is
    // printed at every library size, though the target is meant for 100,000 songs.
    const double p99 = ms[ms.size() * 99 / 100];
    std::printf("  search, %d queries of 2-3 prefixes (up to 200 results each, %.0f on average): "
                "p50 %.2f ms, p99 %.2f ms, max %.2f ms; target p99 <= %.0f ms at 100,000: %s\n",
                kQueries, static_cast<double>(found) / kQueries, p50, p99, ms.back(), kTargetSearchP99Ms,
                Verdict(p99 <= kTargetSearchP99Ms));
    std::printf("  slowest:");
    // Starts at index 995 of 1,000. Taking the smaller of the size and 5 keeps the unsigned
    // subtraction from wrapping when there are fewer entries.
    for (size_t i = timed.size() - std::min<size_t>(timed.size(), 5); i < timed.size(); ++i)
      std::printf(" \"%s\" %.1f ms;", timed[i].second.c_str(), timed[i].first);
    std::printf("\n");
  }
  // By now opened has left its scope. The structure starts zeroed, so a failed stat prints a size
  // of 0.
  struct stat st {};
  stat(library.Database().c_str(), &st);
  std::printf("  database: %.1f MB, %.0f bytes per song (songs %.0f bytes each)\n",
              static_cast<double>(st.st_size) / 1e6, static_cast<double>(st.st_size) / static_cast<double>(songs),
              static_cast<double>(library.Bytes()) / static_cast<double>(songs));
  return status;
}

}  // namespace

// Each argument is a library size, and the two defaults apply only when none is given. Sizes that
// are zero, negative or not numbers are passed over. The libraries are made one after another,
// each removed before the next, and one failed run makes the exit code 1 without stopping the
// others.
int main(int argc, char** argv) {
  PrintMachineState();
  std::vector<int64_t> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::atoll(argv[i]));
  if (sizes.empty()) sizes = {10000, 100000};
  int status = 0;
  for (const int64_t songs : sizes)
    if (songs > 0) status |= Run(VYR_CORPUS_DIR, songs);
  return status;
}
