#include "engine/ChaseIndex.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <limits>
#include <queue>
#include <utility>

#include "engine/IndReader.h"
#include "midi/MidiVocabulary.h"
#include "song/IndSong.h"
#include "song/TrackCursor.h"

namespace {
// A track's walk stops at each event that counts for the state, and after at
// most this many events that do not: the events walked then stay close to the
// number before the merge's position, which places the snapshots.
constexpr int32_t kWalkBurst = 1024;

struct Stop {
  chase::Pos pos;
  chase::Event event;
  bool counts;  // false: only a place in a long run of events that change nothing
};

/// Moves c to the track's next stop and fills stop; false at the track's end.
bool NextStop(TrackCursor& c, int16_t track, Stop* stop) {
  for (int32_t walked = 0; !c.AtEnd(); c.Next(), ++walked) {
    const MEvent& e = c.Event();
    stop->pos = {e.mDate, track, c.Index()};
    if (walked == kWalkBurst) {
      stop->counts = false;
      return true;  // the event is looked at again from the next walk
    }
    if (chase::Read(e, &stop->event)) {
      stop->counts = true;
      c.Next();
      return true;
    }
  }
  return false;
}

/// One track's walk through the song and the stop where it waits.
struct Walk {
  Walk(const IndTrack& t, int16_t number) : cursor(t), track(number) {}
  TrackCursor cursor;
  int16_t track;
  Stop stop{};
};

/// The merge order of waiting walks as one number: date, then track. A track
/// never waits at two stops at once, and walks are made in track order.
uint64_t QueueKey(const Walk& walk, size_t w) { return uint64_t(uint32_t(walk.stop.pos.date)) << 16 | w; }
}  // namespace

ChaseIndex::ChaseIndex(const IndSong& song, int32_t spacing) : mSong(song) {
  mSnapshots.push_back({0, {}});
  // The tracks are merged in playing order, each walked once.
  std::deque<Walk> walks;  // cursors stay where they were made
  for (int16_t t = 0; t < song.GetNumTracks(); ++t)
    if (const IndTrack* track = song.GetTrack(t)) walks.emplace_back(*track, t);
  int64_t walked = 0;
  auto advance = [&](size_t w) {
    Walk& walk = walks[w];
    const int32_t from = walk.cursor.Index();
    const bool found = NextStop(walk.cursor, walk.track, &walk.stop);
    walked += walk.cursor.Index() - from;
    return found;
  };
  std::priority_queue<uint64_t, std::vector<uint64_t>, std::greater<>> waiting;
  for (size_t w = 0; w < walks.size(); ++w)
    if (advance(w)) waiting.push(QueueKey(walks[w], w));

  chase::State state;
  int64_t walkedAtSnapshot = 0;
  int32_t lastDate = 0;
  size_t w = 0;
  bool next = false;  // walk w waits at the next stop already, outside the queue
  while (next || !waiting.empty()) {
    if (!next) {
      w = size_t(waiting.top() & 0xFFFF);
      waiting.pop();
    }
    const Stop& stop = walks[w].stop;
    // At the first stop of a date, everything taken so far is dated before it.
    if (stop.pos.date > lastDate) {
      if (walked - walkedAtSnapshot >= spacing) {
        mSnapshots.push_back({stop.pos.date, state});
        walkedAtSnapshot = walked;
      }
      lastDate = stop.pos.date;
    }
    if (stop.counts) state.Take(stop.pos, stop.event);
    // A track often stays first for a while (a conductor's tempo changes):
    // its next stop skips the queue while nothing else comes before it.
    next = advance(w);
    if (next && !waiting.empty() && waiting.top() < QueueKey(walks[w], w)) {
      waiting.push(QueueKey(walks[w], w));
      next = false;
    }
  }
  mSnapshots.shrink_to_fit();
}

ChaseMessages ChaseIndex::At(IndReader& reader) const {
  const int16_t nTracks = mSong.GetNumTracks();
  std::vector<int32_t> ends(size_t(std::max<int16_t>(nTracks, 0)), 0);
  // The snapshot may hold no event at or after a cursor: it is dated at most
  // at the earliest event still waiting.
  int32_t limit = std::numeric_limits<int32_t>::max();
  for (int16_t t = 0; t < nTracks; ++t) {
    const IndTrack* track = mSong.GetTrack(t);
    if (!track) continue;
    const bool ended = reader.IsTrackEnded(t);
    ends[size_t(t)] = ended ? track->mNEvents : std::clamp(reader.GetTrackPosition(t), 0, track->mNEvents);
    if (!ended && ends[size_t(t)] < track->mNEvents)
      limit = std::min(limit, TrackCursor(*track, ends[size_t(t)]).Event().mDate);
  }
  auto after = std::upper_bound(mSnapshots.begin(), mSnapshots.end(), limit,
                                [](int32_t date, const Snapshot& s) { return date < s.date; });
  const Snapshot& from = after == mSnapshots.begin() ? mSnapshots.front() : *(after - 1);

  // The events from the snapshot's date to the cursors, in playing order.
  std::vector<std::pair<chase::Pos, chase::Event>> events;
  for (int16_t t = 0; t < nTracks; ++t) {
    const IndTrack* track = mSong.GetTrack(t);
    if (!track) continue;
    const int32_t start = from.date == 0 ? 0 : std::max(track->FindDateIndex(from.date, true), 0);
    for (TrackCursor c(*track, start); !c.AtEnd() && c.Index() < ends[size_t(t)]; c.Next()) {
      const MEvent& e = c.Event();
      chase::Event event;
      if (chase::Read(e, &event)) events.push_back({{e.mDate, t, c.Index()}, event});
    }
  }
  std::sort(events.begin(), events.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  chase::State state = from.state;
  for (const auto& [pos, event] : events) state.Take(pos, event);
  ChaseMessages out;
  out.tempo = state.Tempo();
  state.AppendMessages(out.bytes);
  return out;
}
