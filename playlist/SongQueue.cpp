/*
 * Keeps the songs in listed order and, beside them, a shuffled order of their ids. Ids are not
 * reused, so the current song stays current when others are moved or removed. Next and Previous
 * find a place in whichever order is in force and translate the id there back to a listed index.
 * At most one of mCurrent and mGapAt is set: the gap stands in for a current song that was
 * removed.
 */
#include "playlist/SongQueue.h"

#include <algorithm>

namespace playlist {

SongQueue::SongQueue(std::uint32_t seed) : mRandom(seed) {}

std::vector<std::uint64_t> SongQueue::PlayOrder() const {
  if (mShuffle) return mShuffleOrder;
  std::vector<std::uint64_t> order;
  order.reserve(mSongs.size());
  for (const Item& item : mSongs) order.push_back(item.id);
  return order;
}

std::optional<size_t> SongQueue::IndexOf(std::uint64_t id) const {
  for (size_t i = 0; i < mSongs.size(); ++i) {
    if (mSongs[i].id == id) return i;
  }
  return std::nullopt;
}

std::optional<size_t> SongQueue::Current() const {
  return mCurrent ? IndexOf(*mCurrent) : std::nullopt;
}

void SongQueue::SetCurrent(size_t index) {
  // at() throws for an index out of range, before anything has changed.
  mCurrent = mSongs.at(index).id;
  mGapAt.reset();
}

size_t SongQueue::Append(std::vector<QueuedSong> songs) {
  const size_t first = mSongs.size();
  std::vector<std::uint64_t> added;
  for (QueuedSong& song : songs) {
    added.push_back(mNextId);
    mSongs.push_back({mNextId++, std::move(song)});
  }
  // Songs added while shuffled come after the ones still to play, in a random order of their own.
  std::shuffle(added.begin(), added.end(), mRandom);
  // Filled even while shuffle is off; Reshuffle rebuilds it when shuffle is turned on.
  mShuffleOrder.insert(mShuffleOrder.end(), added.begin(), added.end());
  return first;
}

void SongQueue::Clear() {
  mSongs.clear();
  mShuffleOrder.clear();
  mCurrent.reset();
  mGapAt.reset();
}

void SongQueue::Remove(size_t index) {
  const std::uint64_t id = mSongs.at(index).id;
  // Taken before the erasures, while the song still has a place in the order.
  const std::vector<std::uint64_t> order = PlayOrder();
  const size_t place = std::find(order.begin(), order.end(), id) - order.begin();
  if (mCurrent == id) {
    mCurrent.reset();
    // With play order 5, 8, 3 and 8 current, the gap is 1. Once 8 is erased, place 1 holds 3,
    // which Next gives, and Previous gives 5.
    mGapAt = place;
  } else if (mGapAt && place < *mGapAt) {
    // Removing a song ahead of the gap shifts the later ones down, so the gap follows.
    --*mGapAt;
  }
  mSongs.erase(mSongs.begin() + static_cast<std::ptrdiff_t>(index));
  std::erase(mShuffleOrder, id);
}

void SongQueue::Move(size_t from, size_t to) {
  if (from >= mSongs.size() || to >= mSongs.size() || from == to) return;
  const auto begin = mSongs.begin();
  // Rotating shifts the songs between by one place: moving 1 to 3 turns A B C D into A C D B.
  if (from < to) {
    std::rotate(begin + static_cast<std::ptrdiff_t>(from), begin + static_cast<std::ptrdiff_t>(from) + 1,
                begin + static_cast<std::ptrdiff_t>(to) + 1);
  } else {
    std::rotate(begin + static_cast<std::ptrdiff_t>(to), begin + static_cast<std::ptrdiff_t>(from),
                begin + static_cast<std::ptrdiff_t>(from) + 1);
  }
}

void SongQueue::SetInfo(size_t index, std::string songTitle, int seconds, int64_t lengthMs, std::string songArtist) {
  QueuedSong& song = mSongs.at(index).song;
  song.songTitle = std::move(songTitle);
  song.seconds = seconds;
  song.lengthMs = lengthMs;
  song.songArtist = std::move(songArtist);
  song.read = true;
}

void SongQueue::SetSinger(size_t index, std::string singer) { mSongs.at(index).song.singer = std::move(singer); }

size_t SongQueue::Upcoming() const {
  if (const auto current = Current()) return *current + 1;
  // Where the removed song stood in the play order; the listed order is it when not shuffled.
  if (mGapAt && !mShuffle) return std::min(*mGapAt, mSongs.size());
  return 0;
}

void SongQueue::Reshuffle() {
  mShuffleOrder.clear();
  for (const Item& item : mSongs) {
    // With no current song, the comparison with the empty optional is true for every id, so all
    // are shuffled.
    if (item.id != mCurrent) mShuffleOrder.push_back(item.id);
  }
  std::shuffle(mShuffleOrder.begin(), mShuffleOrder.end(), mRandom);
  if (mCurrent) mShuffleOrder.insert(mShuffleOrder.begin(), *mCurrent);
}

void SongQueue::SetShuffle(bool on) {
  if (on == mShuffle) return;
  mShuffle = on;
  if (on) Reshuffle();
  // The gap was a place in the order just left and means nothing in the new one.
  mGapAt.reset();
}

std::optional<size_t> SongQueue::Next(bool songEnded) const {
  if (mSongs.empty()) return std::nullopt;
  if (songEnded && mRepeat == Repeat::Song && mCurrent) return IndexOf(*mCurrent);
  const std::vector<std::uint64_t> order = PlayOrder();
  size_t place = 0;
  if (mCurrent) {
    // One past the current song; a gap needs no such step, as the following song has moved into
    // it.
    place = std::find(order.begin(), order.end(), *mCurrent) - order.begin() + 1;
  } else if (mGapAt) {
    place = *mGapAt;
  }
  if (place >= order.size()) {
    if (mRepeat != Repeat::Queue) return std::nullopt;
    place = 0;
  }
  return IndexOf(order[place]);
}

std::optional<size_t> SongQueue::Previous() const {
  if (mSongs.empty() || (!mCurrent && !mGapAt)) return std::nullopt;
  const std::vector<std::uint64_t> order = PlayOrder();
  const size_t place =
      mCurrent ? static_cast<size_t>(std::find(order.begin(), order.end(), *mCurrent) - order.begin()) : *mGapAt;
  if (place == 0) {
    if (mRepeat != Repeat::Queue) return std::nullopt;
    return IndexOf(order.back());
  }
  // A gap left by the last song equals the order's size, so this gives the song now last.
  return IndexOf(order[std::min(place, order.size()) - 1]);
}

}  // namespace playlist
