// The queue's order under next and previous, repeat, shuffle and edits, and
// what of it survives a restart.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "playlist/QueueState.h"
#include "playlist/SongQueue.h"
#include "support/PrivateDir.h"

namespace {

using playlist::Repeat;
using playlist::SongQueue;

// Builds a queue with nothing current yet. The names come in by value so they can be moved into
// the songs, which get no title and the length -1. The fixed seed makes a shuffle repeatable from
// run to run.
SongQueue QueueOf(std::vector<std::string> names, std::uint32_t seed = 1) {
  SongQueue queue(seed);
  std::vector<playlist::QueuedSong> songs;
  for (std::string& name : names) songs.push_back({std::move(name), {}, -1});
  queue.Append(std::move(songs));
  return queue;
}

// Reads the songs by index, which is the listed order. Shuffling does not show here, only in what
// Next returns.
std::vector<std::string> Paths(const SongQueue& queue) {
  std::vector<std::string> paths;
  for (size_t i = 0; i < queue.Size(); ++i) paths.push_back(queue.At(i).path);
  return paths;
}

// The songs played from the current one on, following Next until it gives none (at most `limit`).
std::vector<std::string> PlayThrough(SongQueue& queue, size_t limit, bool songEnded = true) {
  // Next only names an index and SetCurrent makes it the current song, so both calls are needed to
  // advance. The limit ends the loop where a repeating queue would never run out.
  std::vector<std::string> played;
  while (played.size() < limit) {
    const auto next = queue.Next(songEnded);
    if (!next) break;
    queue.SetCurrent(*next);
    played.push_back(queue.At(*next).path);
  }
  return played;
}

TEST(SongQueue, NextAndPreviousAtTheEnds) {
  // The field played holds what five steps from a fresh queue give, and previousOfFirst what
  // Previous answers while the first song is current. Only repeating the whole queue wraps
  // backwards, from song 0 to song 2.
  struct Case {
    Repeat repeat;
    bool songEnded;
    std::vector<std::string> played;
    std::optional<size_t> previousOfFirst;
  };
  const std::vector<Case> cases = {
      {Repeat::Off, true, {"a", "b", "c"}, std::nullopt},
      {Repeat::Off, false, {"a", "b", "c"}, std::nullopt},
      {Repeat::Queue, true, {"a", "b", "c", "a", "b"}, 2},
      {Repeat::Song, true, {"a", "a", "a", "a", "a"}, std::nullopt},
      // The user's Next moves on also while one song repeats.
      {Repeat::Song, false, {"a", "b", "c"}, std::nullopt},
  };
  for (const Case& c : cases) {
    // Packs both settings into one number for the trace: twice the repeat mode, plus 1 when the
    // song ended by itself.
    SCOPED_TRACE(static_cast<int>(c.repeat) * 2 + c.songEnded);
    SongQueue queue = QueueOf({"a", "b", "c"});
    queue.SetRepeat(c.repeat);
    // Nothing is current before the first Next, so there is nothing to go back from, even when the
    // queue repeats.
    EXPECT_FALSE(queue.Previous());
    EXPECT_EQ(PlayThrough(queue, 5, c.songEnded), c.played);
    queue.SetCurrent(0);
    EXPECT_EQ(queue.Previous(), c.previousOfFirst);
    queue.SetCurrent(2);
    EXPECT_EQ(queue.Previous(), 1u);
  }
  // An empty queue gives no index in either direction, and callers have to test the optional
  // before using it.
  EXPECT_FALSE(SongQueue().Next(false));
  EXPECT_FALSE(SongQueue().Previous());
}

TEST(SongQueue, RemoveKeepsThePlace) {
  SongQueue queue = QueueOf({"a", "b", "c", "d"});
  queue.SetCurrent(1);
  // Removing a song ahead of the current one shifts the index but not the song: b was at 1 and is
  // now at 0, and c still follows it.
  queue.Remove(0);
  EXPECT_EQ(queue.Current(), 0u);
  EXPECT_EQ(queue.At(*queue.Next(true)).path, "c");
  // The current song removed: none is current, and the place between its neighbours stays.
  queue.Remove(0);
  EXPECT_FALSE(queue.Current());
  EXPECT_EQ(Paths(queue), (std::vector<std::string>{"c", "d"}));
  // With b gone, c has moved into its place at index 0. Next must return that index and not the
  // one after it, or c would be skipped.
  EXPECT_EQ(queue.At(*queue.Next(true)).path, "c");
  EXPECT_FALSE(queue.Previous());
  queue.SetCurrent(1);
  // Here the removed current song was the last one. The place is now past the end, so Next has
  // nothing to give while Previous still finds c.
  queue.Remove(1);
  EXPECT_FALSE(queue.Next(true));
  EXPECT_EQ(queue.At(*queue.Previous()).path, "c");
}

TEST(SongQueue, MoveReordersAndKeepsTheCurrentSong) {
  SongQueue queue = QueueOf({"a", "b", "c", "d"});
  queue.SetCurrent(1);
  // The song d is taken from 3 and put at 0, which pushes b, the current song, from 1 to 2.
  queue.Move(3, 0);
  EXPECT_EQ(Paths(queue), (std::vector<std::string>{"d", "a", "b", "c"}));
  EXPECT_EQ(queue.Current(), 2u);
  // The second argument is the index the song has after the move: d goes from 0 to 3, the very
  // end, and b slides back to 1.
  queue.Move(0, 3);
  EXPECT_EQ(Paths(queue), (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_EQ(queue.Current(), 1u);
  EXPECT_EQ(queue.At(*queue.Next(true)).path, "c");
  queue.Move(2, 9);  // out of range: nothing moves
  EXPECT_EQ(Paths(queue), (std::vector<std::string>{"a", "b", "c", "d"}));
}

TEST(SongQueue, ShufflePlaysEverySongOnceFromTheCurrentOne) {
  std::set<std::vector<std::string>> orders;
  for (std::uint32_t seed = 1; seed <= 8; ++seed) {
    SongQueue queue = QueueOf({"a", "b", "c", "d", "e", "f"}, seed);
    queue.SetCurrent(2);
    queue.SetShuffle(true);
    EXPECT_EQ(queue.Current(), 2u);
    EXPECT_FALSE(queue.Previous());  // the current song leads the shuffled order
    // The limit of 10 is above the five songs left, so a count of exactly 5 shows that the order
    // ends by itself and does not come back to c.
    std::vector<std::string> played = PlayThrough(queue, 10);
    ASSERT_EQ(played.size(), 5u);
    // The order is stored before the sort, which destroys it. Sorted, the list shows that each of
    // the other songs was played once, whatever the order.
    orders.insert(played);
    std::sort(played.begin(), played.end());
    EXPECT_EQ(played, (std::vector<std::string>{"a", "b", "d", "e", "f"}));
    // Back to the listed order from where it stands.
    queue.SetShuffle(false);
    // PlayThrough stopped on the last song of the shuffled order, which can stand anywhere in the
    // list. From index 3 the next is 4, and from index 5, the last, there is none.
    const size_t here = *queue.Current();
    EXPECT_EQ(queue.Next(true), here + 1 < queue.Size() ? std::optional<size_t>(here + 1) : std::nullopt);
  }
  // Chance may give two seeds the same order, so the test asks only that the eight seeds do not
  // all agree.
  EXPECT_GT(orders.size(), 1u);
}

TEST(SongQueue, SingersAreKeptBesideTheirSongsAndAnOlderStateHasNone) {
  SongQueue queue = QueueOf({"a", "gone", "b", "c"});
  queue.SetSinger(0, "Ann");
  queue.SetSinger(1, "Bo");
  queue.SetSinger(3, "Cy \xC3\xA9");
  // The check that Restore is given answers with the reason to leave a path out, and an empty text
  // means keep it.
  const auto isFile = [](const std::string& path) { return path == "gone" ? "is no longer there" : ""; };
  SongQueue restored;
  playlist::Restore(playlist::StateOf(queue), isFile, &restored);
  ASSERT_EQ(restored.Size(), 3u);
  // The song at index 1 is dropped together with its singer, so the singer of c must move from
  // index 3 to 2 along with the song and not stay at the old number.
  EXPECT_EQ(restored.At(0).singer, "Ann");
  EXPECT_EQ(restored.At(1).singer, "") << "b had none";
  EXPECT_EQ(restored.At(2).singer, "Cy \xC3\xA9");
  // A state stored before singers were kept: its songs have none.
  playlist::Restore({{"a", "b"}, 1, {}, {}}, isFile, &restored);
  EXPECT_EQ(restored.At(0).singer, "");
  EXPECT_EQ(restored.At(1).singer, "");
}

TEST(SongQueue, UpcomingIsWhereTheSongsStillToPlayBegin) {
  SongQueue queue = QueueOf({"a", "b", "c", "d"});
  EXPECT_EQ(queue.Upcoming(), 0u) << "nothing played yet";
  queue.SetCurrent(1);
  EXPECT_EQ(queue.Upcoming(), 2u);
  queue.Remove(1);
  // With the current song removed, its old index already holds the next song, so the answer is 1
  // and not 2.
  EXPECT_EQ(queue.Upcoming(), 1u) << "where the removed current song stood";
  queue.SetCurrent(2);
  EXPECT_EQ(queue.Upcoming(), 3u) << "after the last: none";
}

TEST(SongQueue, RestoreDropsMissingSongs) {
  SongQueue queue = QueueOf({"a", "gone1", "b", "gone2", "c"});
  // The current song is gone2, which will be dropped. The song after it, c at index 4, takes over
  // and lands at index 2 once gone1 and gone2 are out.
  queue.SetCurrent(3);
  const playlist::QueueState state = playlist::StateOf(queue);
  EXPECT_EQ(state.current, 3);
  const auto isFile = [](const std::string& path) { return path.starts_with("gone") ? "is no longer there" : ""; };
  SongQueue restored;
  const std::vector<std::string> notes = playlist::Restore(state, isFile, &restored);
  EXPECT_EQ(Paths(restored), (std::vector<std::string>{"a", "b", "c"}));
  // The current song is gone: the one that followed it is current.
  EXPECT_EQ(restored.Current(), 2u);
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_NE(notes[0].find("\"gone1\" is no longer there"), std::string::npos);

  // Now the current song b survives. One dropped song stood before it, so its index goes from 2 to
  // 1.
  queue.SetCurrent(2);
  playlist::Restore(playlist::StateOf(queue), isFile, &restored);
  EXPECT_EQ(restored.Current(), 1u);
  // Restoring into a queue that already holds songs replaces them: with its only path missing, the
  // result is empty and has no current song.
  playlist::Restore({{"gone1"}, 0, {}, {}}, isFile, &restored);
  EXPECT_TRUE(restored.Empty());
  EXPECT_FALSE(restored.Current());
}

// A playlist's titles outlive a restart, beside what the songs say of themselves
// (read again after it), and a hand-shortened list of titles leaves the rest untitled.
TEST(SongQueue, RestoreKeepsThePlaylistsTitles) {
  SongQueue queue;
  queue.Append({{"a", "Evening opener", 185}, {"b"}, {"c", "Closer"}});
  // SetInfo fills songTitle and marks the song as read, without touching the title that came from
  // the playlist.
  queue.SetInfo(0, "Own karaoke title", 184);
  EXPECT_EQ(queue.At(0).title, "Evening opener") << "the song's own title goes beside the playlist's";
  EXPECT_EQ(queue.At(0).songTitle, "Own karaoke title");
  EXPECT_TRUE(queue.At(0).read);
  const playlist::QueueState state = playlist::StateOf(queue);
  // An untitled song keeps an empty string in the list, so that the titles still line up with the
  // paths by index.
  EXPECT_EQ(state.titles, (std::vector<std::string>{"Evening opener", "", "Closer"}));

  const auto isFile = [](const std::string&) { return std::string(); };
  SongQueue restored;
  playlist::Restore(state, isFile, &restored);
  ASSERT_EQ(restored.Size(), 3u);
  EXPECT_EQ(restored.At(0).title, "Evening opener");
  EXPECT_EQ(restored.At(2).title, "Closer");
  EXPECT_FALSE(restored.At(0).read) << "the song is read anew";

  playlist::QueueState shortened = state;
  // Leaves one title for three paths. Restore has to treat the missing ones as empty and not read
  // past the end of the list.
  shortened.titles.resize(1);
  playlist::Restore(shortened, isFile, &restored);
  ASSERT_EQ(restored.Size(), 3u);
  EXPECT_EQ(restored.At(0).title, "Evening opener");
  EXPECT_EQ(restored.At(2).title, "");
}

TEST(SongQueue, RestoreSaysWhatIsThereInsteadOfASongFile) {
  const std::string dir = NewPrivateSubdir();
  const std::string song = dir + "/song.mid", fifo = dir + "/pipe.mid", socketPath = dir + "/socket.mid";
  // An empty regular file is enough, since the check looks at what kind of thing the path names
  // and not at its contents.
  ASSERT_EQ(close(creat(song.c_str(), 0600)), 0);
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Binding is what creates the socket's entry in the folder, so no listen is needed. The address
  // is zeroed first and the copy leaves the last byte alone, which keeps the path terminated. The
  // path has to fit into sun_path, or the bound name would differ from the one tested.
  const int listening = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  socketPath.copy(address.sun_path, sizeof address.sun_path - 1);
  ASSERT_EQ(bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  const struct {
    std::string path;
    std::string note;  // empty: kept
  } cases[] = {
      {song, ""},
      {dir + "/gone.mid", "\"" + dir + "/gone.mid\" is no longer there; left out of the queue"},
      {"/dev/zero", "\"/dev/zero\" is not a file (a device); left out of the queue"},
      {dir, "\"" + dir + "\" is not a file (a folder); left out of the queue"},
      {fifo, "\"" + fifo + "\" is not a file (a named pipe); left out of the queue"},
      {socketPath, "\"" + socketPath + "\" is not a file (a socket); left out of the queue"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    SongQueue restored;
    // Each path is restored alone and as the current song, with the real check in place of a
    // lambda. A note is the quoted path, the reason from WhyNotASongFile and the ending that
    // Restore adds.
    const std::vector<std::string> notes = playlist::Restore({{c.path}, 0, {}, {}}, playlist::WhyNotASongFile, &restored);
    if (c.note.empty()) {
      EXPECT_TRUE(notes.empty());
      EXPECT_EQ(Paths(restored), std::vector<std::string>{c.path});
    } else {
      EXPECT_EQ(notes, std::vector<std::string>{c.note});
      EXPECT_TRUE(restored.Empty());
    }
  }
  close(listening);
}

}  // namespace
