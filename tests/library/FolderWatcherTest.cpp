// Watching the library's folders: a change anywhere under a folder, in a
// folder made after the watch began too, makes that folder due once it is
// quiet; other folders stay as they are.
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>

#include "library/FolderWatcher.h"
#include "tests/library/LibraryFixture.h"

namespace {

class Changes {
 public:
  void Add(const std::string& folder) {
    std::lock_guard lock(mLock);
    ++mCounts[folder];
    mChanged.notify_all();
  }
  /// How many changes folder has had.
  int Of(const std::string& folder) {
    std::lock_guard lock(mLock);
    return mCounts[folder];
  }
  /// Waits (60 s at most) until folder has had count changes; whether it has.
  bool WaitFor(const std::string& folder, int count) {
    std::unique_lock lock(mLock);
    return mChanged.wait_for(lock, std::chrono::seconds(60), [&] { return mCounts[folder] >= count; });
  }

 private:
  std::mutex mLock;
  std::condition_variable mChanged;
  std::map<std::string, int> mCounts;
};

TEST(FolderWatcher, AChangeUnderAFolderMakesItDueOnceQuiet) {
  fixture::Place place;
  const std::string other = place.root + "/other";
  mkdir(other.c_str(), 0700);
  mkdir((place.songs + "/deep").c_str(), 0700);
  Changes changes;
  FolderWatcher watcher({place.songs, other}, [&](const std::string& f) { changes.Add(f); },
                        std::chrono::milliseconds(100));
  ASSERT_TRUE(watcher.WaitUntilWatching(std::chrono::seconds(60)));

  // Files written deep in one folder make it due, not the other.
  for (int i = 0; i < 20; ++i)
    fixture::WriteFile(place.songs + "/deep/" + std::to_string(i) + ".mid", fixture::Plain());
  EXPECT_TRUE(changes.WaitFor(place.songs, 1));
  EXPECT_EQ(changes.Of(other), 0);

  // A folder made after the watch began is watched with what comes into it.
  mkdir((other + "/new").c_str(), 0700);
  ASSERT_TRUE(changes.WaitFor(other, 1));
  fixture::WriteFile(other + "/new/song.mid", fixture::Plain());
  EXPECT_TRUE(changes.WaitFor(other, 2));

  // A file removed.
  const int before = changes.Of(place.songs);
  std::filesystem::remove(place.songs + "/deep/3.mid");
  EXPECT_TRUE(changes.WaitFor(place.songs, before + 1));
}

}  // namespace
