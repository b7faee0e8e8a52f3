// The queue's singers: the rotation that orders the songs still to play, the
// host's changes to it, and what the windows show of it (start times, up next).
#include <algorithm>
#include <numeric>

#include <QFileInfo>

#include "app/queue/QueuePaths.h"
#include "app/queue/QueuePlayer.h"
#include "app/queue/QueueSession.h"
#include "app/queue/SingerName.h"
#include "evening/StartTimes.h"
#include "library/LibraryDb.h"

QString QueuePlayer::TitleOf(size_t index) const {
  const playlist::QueuedSong& song = mQueue.At(index);
  if (!song.songTitle.empty()) return QString::fromStdString(song.songTitle);
  if (!song.title.empty()) return QString::fromStdString(song.title);
  return QFileInfo(queuepaths::Shown(song.path)).completeBaseName();
}

// Songs already played count too, so the rotation still runs when no named singer has a song
// waiting.
bool QueuePlayer::RotationRuns() const {
  if (!mRotationOn) return false;
  for (size_t i = 0; i < mQueue.Size(); ++i)
    if (!mQueue.At(i).singer.empty()) return true;
  return false;
}

void QueuePlayer::SetRotationOn(bool on) {
  mRotationOn = on;
  // Comes before Changed so that the watchers read the queue in its new order. When the rotation
  // is switched off, Arrange returns early and the songs stay where they stand.
  Arrange();
  Changed();
}

void QueuePlayer::SetSinger(std::vector<size_t> indices, const QString& singer) {
  const std::string name = SingerName(singer);
  std::sort(indices.begin(), indices.end());
  for (size_t index : indices) {
    if (index >= mQueue.Size()) continue;
    // Joined inside the loop, so a call whose indices are all out of range adds no singer.
    mRotation.Join(name);
    mQueue.SetSinger(index, name);
  }
  Arrange();
  Changed();
}

void QueuePlayer::MoveSinger(const QString& singer, int by) {
  mRotation.Move(SingerName(singer), by);
  Arrange();
  Changed();
}

void QueuePlayer::SetSingerAway(const QString& singer, bool away) {
  mRotation.SetAway(SingerName(singer), away);
  Arrange();
  Changed();
}

void QueuePlayer::RemoveSinger(const QString& singer) {
  const std::string name = SingerName(singer);
  const auto current = mQueue.Current();
  std::vector<size_t> theirs;
  for (size_t i = 0; i < mQueue.Size(); ++i)
    if (mQueue.At(i).singer == name && !(i == current && queuesession::Active())) theirs.push_back(i);
  // The name must leave the rotation before Remove, which arranges the remaining songs by it.
  mRotation.Remove(name);
  Remove(theirs);  // arranges and tells
}

evening::Plan QueuePlayer::WaitingPlan() const {
  const size_t first = mQueue.Upcoming();
  std::vector<std::string> singers;
  for (size_t i = first; i < mQueue.Size(); ++i) singers.push_back(mQueue.At(i).singer);
  // Order sees only the waiting singers and counts from 0, so both lists are shifted back to queue
  // indices: with first at 3, turn 0 becomes song 3.
  evening::Plan plan = mRotation.Order(singers);
  for (size_t& i : plan.turns) i += first;
  for (size_t& i : plan.held) i += first;
  return plan;
}

void QueuePlayer::Arrange() {
  // The songs without a singer take turns only while the queue holds one.
  bool unsung = false;
  for (size_t i = 0; i < mQueue.Size() && !unsung; ++i) unsung = mQueue.At(i).singer.empty();
  if (!unsung) mRotation.Remove({});
  if (!RotationRuns()) return;
  const size_t first = mQueue.Upcoming();
  const evening::Plan plan = WaitingPlan();
  std::vector<size_t> wanted = plan.turns;
  wanted.insert(wanted.end(), plan.held.begin(), plan.held.end());
  // Where each song now stands, as moves go on.
  std::vector<size_t> standing(wanted.size());
  std::iota(standing.begin(), standing.end(), first);
  // Each pass brings the song wanted at place k forward from j, and standing is rotated the same
  // way to mirror the queue. With first 2 and wanted 4, 2, 3, the first pass moves 4 to 2,
  // standing becomes 4, 2, 3, and the later passes find nothing to move. This relies on turns and
  // held together naming each waiting song exactly once.
  for (size_t k = 0; k < wanted.size(); ++k) {
    const size_t j = static_cast<size_t>(std::find(standing.begin(), standing.end(), wanted[k]) - standing.begin());
    if (j == k) continue;
    mQueue.Move(first + j, first + k);
    std::rotate(standing.begin() + static_cast<std::ptrdiff_t>(k), standing.begin() + static_cast<std::ptrdiff_t>(j),
                standing.begin() + static_cast<std::ptrdiff_t>(j) + 1);
  }
}

std::optional<size_t> QueuePlayer::NextSong(bool songEnded) const {
  if (!RotationRuns()) return mQueue.Next(songEnded);
  const auto current = mQueue.Current();
  // Repeat song applies only when the song ended by itself; PlayNext passes false and so goes on
  // to the next turn.
  if (songEnded && current && mQueue.RepeatMode() == playlist::Repeat::Song) return current;
  const evening::Plan plan = WaitingPlan();
  // Held songs are not a fallback: with only those waiting, there is no next song.
  if (plan.turns.empty()) return std::nullopt;
  return plan.turns.front();
}

bool QueuePlayer::Held(size_t index) const {
  if (!RotationRuns()) return false;
  const evening::Plan plan = WaitingPlan();
  return std::find(plan.held.begin(), plan.held.end(), index) != plan.held.end();
}

namespace {
/// The songs about to play in order: during the pause the one installed, then the turns.
std::vector<size_t> Coming(std::optional<size_t> waitingToStart, std::vector<size_t> next) {
  if (waitingToStart) next.insert(next.begin(), *waitingToStart);
  return next;
}
}  // namespace

int64_t QueuePlayer::PlayingLengthMs(size_t index) const {
  const playlist::QueuedSong& song = mQueue.At(index);
  // An unknown length (below 0) is returned as it is, before any scaling.
  if (song.lengthMs < 0 || song.singer.empty() || !mHistory) return song.lengthMs;
  // A singer's repeat plays at the tempo they sang it at.
  try {
    // Tempo is a percentage: 240000 ms at tempo 120 gives 200000 ms. A history that cannot be read
    // leaves the plain length.
    if (const auto sung = mHistory->LastSung(song.singer, song.path); sung && sung->tempo > 0)
      return song.lengthMs * 100 / sung->tempo;
  } catch (const LibraryError&) {
  }
  return song.lengthMs;
}

std::vector<std::optional<int64_t>> QueuePlayer::StartsInMs() const {
  std::vector<std::optional<int64_t>> starts(mQueue.Size());
  std::vector<size_t> next;
  if (RotationRuns()) {
    next = WaitingPlan().turns;
  } else if (!mQueue.Shuffled()) {
    // Under shuffle the list stays empty, so the songs to come get no estimate.
    for (size_t i = mQueue.Upcoming(); i < mQueue.Size(); ++i) next.push_back(i);
  }
  const bool active = queuesession::Active();
  // The timer is armed only once the next song is installed, so while it runs the current song is
  // the one about to start.
  const bool pausing = !active && mPause.isActive();
  // Milliseconds until the first coming song: with 30000 left of the song playing and a pause of
  // 10000 it is 40000. During the pause it is what the timer has left, otherwise 0.
  int64_t firstIn = 0;
  if (active)
    firstIn = queuesession::MsLeft().value_or(0) + mPauseMs;
  else if (pausing)
    firstIn = mPause.remainingTime();
  // A song that cannot be played is skipped when its turn comes: it takes no time.
  std::erase_if(next, [this](size_t i) { return !Problem(mQueue.At(i).path).isEmpty(); });
  const std::vector<size_t> coming = Coming(pausing ? mQueue.Current() : std::nullopt, std::move(next));
  std::vector<int64_t> lengths;
  for (size_t i : coming) lengths.push_back(PlayingLengthMs(i));
  const std::vector<std::optional<int64_t>> times = evening::StartTimes(firstIn, lengths, mPauseMs);
  // times runs parallel to coming, so each estimate goes back to its song's queue index; songs not
  // in coming keep none.
  for (size_t k = 0; k < coming.size(); ++k) starts[coming[k]] = times[k];
  return starts;
}

UpNext QueuePlayer::UpNextSongs() const {
  UpNext up;
  const bool pausing = !queuesession::Active() && mPause.isActive();
  std::vector<size_t> next;
  if (RotationRuns()) {
    next = WaitingPlan().turns;
  } else if (const auto song = mQueue.Next(false)) {
    next.push_back(*song);
    // The neighbour is taken as the following song only without shuffle and short of the queue's
    // end; otherwise followingSinger stays empty unless a song waits in the pause ahead of this
    // one.
    if (!mQueue.Shuffled() && *song + 1 < mQueue.Size()) next.push_back(*song + 1);
  }
  const std::vector<size_t> coming = Coming(pausing ? mQueue.Current() : std::nullopt, std::move(next));
  if (coming.empty()) return up;
  const playlist::QueuedSong& song = mQueue.At(coming[0]);
  up.index = coming[0];
  up.singer = QString::fromStdString(song.singer);
  up.title = TitleOf(coming[0]);
  up.artist = QString::fromStdString(song.songArtist);
  if (coming.size() > 1) up.followingSinger = QString::fromStdString(mQueue.At(coming[1]).singer);
  return up;
}
