/*
 * Runs the library's scan and find commands on the database at the default path. A scan checks the
 * folders, records them in the database, closes it, then starts a LibraryScanner on the same path
 * and polls it until it finishes. A find joins the words into one query, prints the matches and
 * hands the first path back to the caller. Results go to standard output, while notices, progress
 * and errors go to standard error, so the output can be piped.
 */
#include "tools/vyrplay/LibraryCommands.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "library/LibraryDb.h"
#include "library/LibraryPaths.h"
#include "library/LibraryScanner.h"
#include "tools/vyrinfo/JsonWriter.h"

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr auto kPoll = std::chrono::milliseconds(10);
// With a 10 ms poll, 20 polls redraw the progress line about every 200 ms, while the end of the
// scan is still noticed within about 10 ms.
constexpr int kPollsPerProgress = 20;

// Null when the library could not be opened, so callers test the result. A notice is printed
// whether or not a database comes with it.
std::unique_ptr<LibraryDb> OpenLibrary() {
  LibraryDb::Opened opened = LibraryDb::Open(DefaultLibraryPath());
  if (!opened.notice.empty()) std::fprintf(stderr, "vyrplay: %s\n", opened.notice.c_str());
  return std::move(opened.db);
}

// Rounds to the nearest second and lets minutes run past 59: 59,600 ms gives 60 s and "1:00",
// 3,600,000 ms gives "60:00".
std::string Length(int64_t ms) {
  const int64_t s = (ms + 500) / 1000;
  char text[32];
  std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(s / 60), static_cast<long long>(s % 60));
  return text;
}

// Returns to the line's start and erases it before writing, so a shorter text leaves no remains;
// without a newline the next call overwrites it.
void PrintProgress(const ScanCounts& c) {
  std::fprintf(stderr, "\r\033[KScanning: %lld files, %lld songs read, %lld unchanged, %lld skipped",
               static_cast<long long>(c.files), static_cast<long long>(c.read), static_cast<long long>(c.unchanged),
               static_cast<long long>(c.skipped));
}

}  // namespace

int ScanCommand(const std::vector<const char*>& folders) {
  std::vector<std::string> paths;
  int status = kExitOk;
  for (const char* folder : folders) {
    char real[PATH_MAX];
    struct stat st {};
    // Resolves links and relative parts, so a folder is recorded under one absolute path however
    // it was typed. Either call sets errno on failure.
    if (!realpath(folder, real) || stat(real, &st) != 0) {
      std::fprintf(stderr, "vyrplay: %s: %s\n", folder, std::strerror(errno));
      // A bad folder does not stop the others; it only makes the final status 1.
      status = kExitFailed;
    } else if (!S_ISDIR(st.st_mode)) {
      std::fprintf(stderr, "vyrplay: %s: not a folder\n", folder);
      status = kExitFailed;
    } else {
      paths.emplace_back(real);
    }
  }
  if (paths.empty()) return kExitFailed;
  {
    // The inner scope destroys this database object before the scanner is given the same path.
    std::unique_ptr<LibraryDb> db = OpenLibrary();
    if (!db || db->ReadOnly()) return kExitFailed;
    for (const std::string& path : paths) db->AddFolder(path);
  }
  const auto start = std::chrono::steady_clock::now();
  LibraryScanner scanner(DefaultLibraryPath());
  scanner.Start(paths);
  const bool terminal = isatty(STDERR_FILENO);
  // Counting from 1 puts the first progress line after 20 sleeps, so a very short scan shows none.
  for (int polls = 1; scanner.Running(); ++polls) {
    std::this_thread::sleep_for(kPoll);
    if (terminal && polls % kPollsPerProgress == 0) PrintProgress(scanner.Counts());
  }
  scanner.Wait();
  const ScanCounts c = scanner.Counts();
  if (terminal) std::fputs("\r\033[K", stderr);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%lld songs (%lld with words) read, %lld unchanged, %lld removed, %lld skipped, in %.1f s\n",
              static_cast<long long>(c.read), static_cast<long long>(c.withWords),
              static_cast<long long>(c.unchanged), static_cast<long long>(c.removed),
              static_cast<long long>(c.skipped), seconds);
  for (const auto& [reason, count] : c.skippedFor)
    std::printf("  skipped, %s: %lld\n", reason.c_str(), static_cast<long long>(count));
  for (const std::string& missing : c.missingFolders)
    std::printf("  not there (its songs are kept, marked missing): %s\n", missing.c_str());
  // Checked after the summary, so the counts reached before the error are still printed.
  if (!c.error.empty()) {
    std::fprintf(stderr, "vyrplay: %s\n", c.error.c_str());
    return kExitFailed;
  }
  return status;
}

// Writes *first only when it returns 0; on any failure the caller's string is left as it was.
int FindCommand(const std::vector<const char*>& words, bool json, std::string* first) {
  std::string typed;
  for (const char* word : words) {
    if (!typed.empty()) typed += ' ';
    typed += word;
  }
  std::unique_ptr<LibraryDb> db = OpenLibrary();
  // Unlike a scan, a search accepts a read-only library.
  if (!db) return kExitFailed;
  std::vector<LibrarySong> songs;
  try {
    songs = db->Find(typed);
  } catch (const LibraryError& e) {
    std::fprintf(stderr, "vyrplay: %s\n", e.what());
    return kExitFailed;
  }
  for (const LibrarySong& s : songs) {
    const std::string shown = DisplayPath(s.path);
    if (json) {
      // A new writer for each song makes every output line a complete JSON document.
      JsonWriter w;
      w.BeginObject();
      w.Key("title");
      w.Utf8String(s.title);
      w.Key("artist");
      w.Utf8String(s.artist);
      w.Key("length_ms");
      w.Int(s.lengthMs);
      w.Key("words");
      w.Int(s.wordCount);
      w.Key("language");
      w.Utf8String(s.language);
      w.Key("path");
      w.Utf8String(shown);
      w.Key("missing");
      w.Bool(s.missing);
      w.EndObject();
      std::printf("%s\n", w.Text().c_str());
    } else {
      std::printf("%s\t%s\t%s\t%s\n", s.title.c_str(), s.artist.c_str(), Length(s.lengthMs).c_str(), shown.c_str());
    }
  }
  // No match prints nothing and returns 1, the same status as an error.
  if (songs.empty()) return kExitFailed;
  *first = songs.front().path;
  return kExitOk;
}
