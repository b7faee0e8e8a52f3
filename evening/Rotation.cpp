/*
 * Keeps the singers in turn order and remembers the last one by name, so the mark survives moves
 * within the list. Names stay unique, because Join and Restore add only those not yet present.
 * Order plans on copies and changes nothing; the turn advances when Sang is called, and the next
 * plan starts after that singer.
 */
#include "evening/Rotation.h"

#include <algorithm>

namespace evening {

std::optional<size_t> Rotation::Find(const std::string& name) const {
  for (size_t i = 0; i < mSingers.size(); ++i)
    if (mSingers[i].name == name) return i;
  return std::nullopt;
}

bool Rotation::Away(const std::string& name) const {
  const auto at = Find(name);
  return at && mSingers[*at].away;
}

void Rotation::Join(const std::string& name) {
  if (!Has(name)) mSingers.push_back({name, false});
}

void Rotation::Remove(const std::string& name) {
  const auto at = Find(name);
  if (!at) return;
  // Done before the erase, while the index still fits. With A, B, C and B last, removing B makes A
  // last, so C is next; removing A when A is last wraps to C, so B is next.
  if (mLast == name) {
    // The one before them sang last in effect: the turn goes on to whoever followed.
    if (mSingers.size() == 1)
      mLast.reset();
    else
      mLast = mSingers[(*at + mSingers.size() - 1) % mSingers.size()].name;
  }
  mSingers.erase(mSingers.begin() + static_cast<std::ptrdiff_t>(*at));
}

void Rotation::Move(const std::string& name, int by) {
  const auto at = Find(name);
  if (!at) return;
  const auto last = static_cast<std::ptrdiff_t>(mSingers.size()) - 1;
  // An index into the list after the erase, where last means the end: moving A by 1 in A, B, C
  // gives B, A, C.
  const std::ptrdiff_t to = std::clamp(static_cast<std::ptrdiff_t>(*at) + by, std::ptrdiff_t{0}, last);
  const Singer moved = mSingers[*at];
  mSingers.erase(mSingers.begin() + static_cast<std::ptrdiff_t>(*at));
  mSingers.insert(mSingers.begin() + to, moved);
}

void Rotation::SetAway(const std::string& name, bool away) {
  if (const auto at = Find(name)) mSingers[*at].away = away;
}

void Rotation::Sang(const std::string& name) {
  Join(name);
  mLast = name;
}

void Rotation::Clear() {
  mSingers.clear();
  mLast.reset();
}

void Rotation::Restore(std::vector<Singer> singers, std::optional<std::string> last) {
  mSingers.clear();
  for (Singer& singer : singers)
    if (!Has(singer.name)) mSingers.push_back(std::move(singer));
  // A last singer missing from the list is dropped, so mLast names a listed singer or nobody.
  mLast = last && Has(*last) ? last : std::nullopt;
}

Plan Rotation::Order(const std::vector<std::string>& singerOfSong) const {
  std::vector<Singer> singers = mSingers;
  for (const std::string& name : singerOfSong)
    if (std::none_of(singers.begin(), singers.end(), [&](const Singer& s) { return s.name == name; }))
      singers.push_back({name, false});
  // Each singer's songs, in the order given.
  std::vector<std::vector<size_t>> songsOf(singers.size());
  Plan plan;
  for (size_t i = 0; i < singerOfSong.size(); ++i) {
    const size_t who = static_cast<size_t>(
        std::find_if(singers.begin(), singers.end(), [&](const Singer& s) { return s.name == singerOfSong[i]; }) -
        singers.begin());
    if (singers[who].away)
      plan.held.push_back(i);
    else
      songsOf[who].push_back(i);
  }
  size_t first = 0;
  // The copy begins with mSingers, so Find's index fits it; wrapping by the longer size lets
  // newcomers follow a last singer at the end.
  if (mLast)
    if (const auto at = Find(*mLast)) first = (*at + 1) % singers.size();
  // Held songs never reach turns, so counting them here would keep the loop below from ending.
  const size_t waiting = singerOfSong.size() - plan.held.size();
  // With songs 0 and 1 by A, song 2 by B and A last, round 0 gives 2, 0 and round 1 gives 1.
  for (size_t round = 0; plan.turns.size() < waiting; ++round)
    for (size_t k = 0; k < singers.size(); ++k) {
      const std::vector<size_t>& songs = songsOf[(first + k) % singers.size()];
      if (round < songs.size()) plan.turns.push_back(songs[round]);
    }
  return plan;
}

}  // namespace evening
