#pragma once
// The songs of an evening in order: which one is current, which comes next or
// before it under repeat and shuffle, and the edits a user makes (remove,
// reorder, add). Plain logic, no Qt and no playing: the front ends play what
// it names.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace playlist {

enum class Repeat { Off, Queue, Song };

struct QueuedSong {
  QueuedSong() = default;
  QueuedSong(std::string path, std::string title = {}, int seconds = -1)
      : path(std::move(path)), title(std::move(title)), seconds(seconds) {}

  std::string path;
  std::string title;      ///< the playlist's (#EXTINF), UTF-8; empty when it gave none
  int seconds = -1;       ///< the song's length; -1 until known (a playlist's until the song is read)
  std::string songTitle;  ///< the song's own first karaoke title, UTF-8; empty when none or until read
  bool read = false;      ///< the song's own title and length have been read
  int64_t lengthMs = -1;  ///< the song's exact length once read; -1 until then
  std::string songArtist; ///< the artist the song's own texts name, UTF-8; empty when none or until read
  std::string singer;     ///< who sings it, UTF-8; empty for none
};

class SongQueue {
 public:
  /// `seed` fixes the shuffle order (tests); by default a random one.
  explicit SongQueue(std::uint32_t seed = std::random_device{}());

  size_t Size() const { return mSongs.size(); }
  bool Empty() const { return mSongs.empty(); }
  const QueuedSong& At(size_t index) const { return mSongs[index].song; }

  /// The song playing or last played, by index; none before the first or
  /// after the current one was removed.
  std::optional<size_t> Current() const;
  void SetCurrent(size_t index);

  /// Adds songs at the end; returns the index of the first one added.
  size_t Append(std::vector<QueuedSong> songs);
  void Clear();
  /// Removing the current song leaves none current; Next() is then the song
  /// that followed it, Previous() the one before it.
  void Remove(size_t index);
  /// Moves the song at `from` so that it stands at index `to`.
  void Move(size_t from, size_t to);
  /// What the song itself says: its karaoke title (empty for none), its
  /// length rounded and exact, and its artist (empty for none).
  void SetInfo(size_t index, std::string songTitle, int seconds, int64_t lengthMs = -1, std::string songArtist = {});
  void SetSinger(size_t index, std::string singer);
  /// Where the songs still to play begin in the listed order: after the
  /// current one, where a removed current one stood, or at the start.
  size_t Upcoming() const;

  Repeat RepeatMode() const { return mRepeat; }
  void SetRepeat(Repeat repeat) { mRepeat = repeat; }
  bool Shuffled() const { return mShuffle; }
  /// Shuffle keeps the current song and plays the others in a random order
  /// after it; turning it off goes back to the listed order.
  void SetShuffle(bool on);

  /// The song to play next: `songEnded` when the current one has just played
  /// to its end (repeat Song then gives it again), false when the user asks
  /// for the next. None past the end unless the whole queue repeats.
  std::optional<size_t> Next(bool songEnded) const;
  /// The song before the current one; none at the start unless the whole
  /// queue repeats.
  std::optional<size_t> Previous() const;

 private:
  struct Item {
    std::uint64_t id;
    QueuedSong song;
  };
  std::vector<std::uint64_t> PlayOrder() const;
  std::optional<size_t> IndexOf(std::uint64_t id) const;
  void Reshuffle();

  std::vector<Item> mSongs;
  std::vector<std::uint64_t> mShuffleOrder;  // ids; used while shuffled
  std::optional<std::uint64_t> mCurrent;
  std::optional<size_t> mGapAt;  // where in the play order a removed current song stood
  std::uint64_t mNextId = 1;
  Repeat mRepeat = Repeat::Off;
  bool mShuffle = false;
  std::mt19937 mRandom;
};

}  // namespace playlist
