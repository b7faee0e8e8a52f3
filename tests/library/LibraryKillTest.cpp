// A scan killed at any moment (SIGKILL, in a child process) leaves a database
// that opens, and the next scan completes it; a scan cancelled keeps what it
// did and removes nothing.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "tests/library/LibraryFixture.h"

namespace {

// Together 4000 files, enough work for a poll every millisecond to stop a scan part way; with far
// fewer, the checks for a partial count could fail.
constexpr int kFolders = 40;
constexpr int kSongsPerFolder = 100;

/// kFolders folders of kSongsPerFolder songs each, "Song 0" to "Song 3999".
void WriteManySongs(const fixture::Place& place) {
  for (int f = 0; f < kFolders; ++f) {
    const std::string dir = place.songs + "/" + std::to_string(f);
    mkdir(dir.c_str(), 0700);
    for (int i = 0; i < kSongsPerFolder; ++i)
      fixture::WriteFile(dir + "/song " + std::to_string(i) + ".kar",
                         fixture::Karaoke({"@TSong " + std::to_string(f * kSongsPerFolder + i)}, {"/la ", "la"}));
  }
}

TEST(LibraryKill, ScanKilledMidWayIsCompletedByTheNext) {
  fixture::Place place;
  WriteManySongs(place);
  // The folder is stored before the fork because the child passes no folder list to its scan. The
  // temporary handle closes at the end of this statement, so the child inherits no open database.
  fixture::OpenDb(place.dbPath)->AddFolder(place.songs);

  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    LibraryDb::Opened opened = LibraryDb::Open(place.dbPath);
    std::atomic<bool> cancel{false};
    ScanCounts counts;
    std::mutex lock;
    if (opened.db) ScanFolders(*opened.db, {}, cancel, &counts, &lock);
    // Leaves without returning into the test runner or flushing output buffers copied from the
    // parent.
    _exit(0);
  }
  // Killed once the first transactions are in.
  auto db = fixture::OpenDb(place.dbPath);
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  int64_t stored = 0;
  while ((stored = db->SongCount()) == 0 && std::chrono::steady_clock::now() < limit)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // Sent even when the wait timed out, and the child is reaped before the assertion below can
  // return, so no child outlives the test.
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_GT(stored, 0);
  // Counted again after waitpid: the child may have stored more songs between the last poll and
  // its death, and from here the number can't grow.
  const int64_t atKill = db->SongCount();
  EXPECT_LT(atKill, kFolders * kSongsPerFolder);  // killed mid-way
  db.reset();

  auto reopened = fixture::OpenDb(place.dbPath);
  ASSERT_TRUE(reopened);
  EXPECT_EQ(reopened->SongCount(), atKill);
  const ScanCounts completed = fixture::Scan(*reopened, place.songs);
  EXPECT_EQ(completed.read + completed.unchanged, kFolders * kSongsPerFolder);
  // Songs stored before the kill are not read again: with 600 stored, the second scan counts 600
  // unchanged and 3400 read.
  EXPECT_EQ(completed.unchanged, atKill);
  EXPECT_EQ(reopened->SongCount(), kFolders * kSongsPerFolder);
  // Folder 12, file 34: 12 * 100 + 34. File names repeat in every folder, but this number occurs
  // in one title only.
  EXPECT_EQ(reopened->Find("song 1234").size(), 1u);
}

TEST(LibraryCancel, ACancelledScanKeepsWhatItStoredAndRemovesNothing) {
  fixture::Place place;
  WriteManySongs(place);
  auto db = fixture::OpenDb(place.dbPath);
  fixture::Scan(*db, place.songs);
  ASSERT_EQ(db->SongCount(), kFolders * kSongsPerFolder);
  // Every file changed, one gone: a whole scan would read them all and remove one.
  for (int f = 0; f < kFolders; ++f)
    for (int i = 0; i < kSongsPerFolder; ++i) {
      const std::string path = place.songs + "/" + std::to_string(f) + "/song " + std::to_string(i) + ".kar";
      // Moves only the modification time; UTIME_OMIT leaves the access time, and the contents stay
      // as they were.
      const struct timespec later[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
      utimensat(AT_FDCWD, path.c_str(), later, 0);
    }
  std::remove((place.songs + "/0/song 0.kar").c_str());

  LibraryScanner scanner(place.dbPath);
  ASSERT_TRUE(scanner.Start());
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (scanner.Running() && scanner.Counts().read == 0 && std::chrono::steady_clock::now() < limit)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  scanner.Cancel();
  // Cancel comes first so that Wait ends early; the counts are taken after Wait, when they are
  // final.
  scanner.Wait();
  const ScanCounts counts = scanner.Counts();
  EXPECT_TRUE(counts.done);
  EXPECT_TRUE(counts.cancelled);
  EXPECT_TRUE(counts.error.empty()) << counts.error;
  EXPECT_LT(counts.read, kFolders * kSongsPerFolder);
  EXPECT_EQ(counts.removed, 0);
  // Still 4000 although 3999 files are left on disk: the deleted song keeps its row.
  EXPECT_EQ(db->SongCount(), kFolders * kSongsPerFolder);
}

}  // namespace
