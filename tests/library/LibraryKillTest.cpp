// A scan killed at any moment (SIGKILL, in a child process) leaves a database
// that opens, and the next scan completes it.
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

#include "tests/library/LibraryFixture.h"

namespace {

TEST(LibraryKill, ScanKilledMidWayIsCompletedByTheNext) {
  fixture::Place place;
  constexpr int kFolders = 40;
  constexpr int kSongsPerFolder = 100;
  for (int f = 0; f < kFolders; ++f) {
    const std::string dir = place.songs + "/" + std::to_string(f);
    mkdir(dir.c_str(), 0700);
    for (int i = 0; i < kSongsPerFolder; ++i)
      fixture::WriteFile(dir + "/song " + std::to_string(i) + ".kar",
                         fixture::Karaoke({"@TSong " + std::to_string(f * kSongsPerFolder + i)}, {"/la ", "la"}));
  }
  fixture::OpenDb(place.dbPath)->AddFolder(place.songs);

  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    LibraryDb::Opened opened = LibraryDb::Open(place.dbPath);
    std::atomic<bool> cancel{false};
    ScanCounts counts;
    std::mutex lock;
    if (opened.db) ScanFolders(*opened.db, {}, cancel, &counts, &lock);
    _exit(0);
  }
  // Killed once the first transactions are in.
  auto db = fixture::OpenDb(place.dbPath);
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  int64_t stored = 0;
  while ((stored = db->SongCount()) == 0 && std::chrono::steady_clock::now() < limit)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_GT(stored, 0);
  const int64_t atKill = db->SongCount();
  EXPECT_LT(atKill, kFolders * kSongsPerFolder);  // killed mid-way
  db.reset();

  auto reopened = fixture::OpenDb(place.dbPath);
  ASSERT_TRUE(reopened);
  EXPECT_EQ(reopened->SongCount(), atKill);
  const ScanCounts completed = fixture::Scan(*reopened, place.songs);
  EXPECT_EQ(completed.read + completed.unchanged, kFolders * kSongsPerFolder);
  EXPECT_EQ(completed.unchanged, atKill);
  EXPECT_EQ(reopened->SongCount(), kFolders * kSongsPerFolder);
  EXPECT_EQ(reopened->Find("song 1234").size(), 1u);
}

}  // namespace
