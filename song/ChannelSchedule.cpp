/*
 * Walks each track in turn, converts event dates to nanoseconds through the tempo map, and merges
 * the channel messages into one list with a final sort.
 */
#include "song/ChannelSchedule.h"

#include <algorithm>

#include "song/IndSong.h"
#include "song/TempoMap.h"
#include "song/TrackCursor.h"

std::vector<TimedChannelMessage> ChannelSchedule(const IndSong& song) {
  const TempoMap times(song);
  std::vector<TimedChannelMessage> messages;
  for (int16_t t = 0; t < song.GetNumTracks(); ++t) {
    const IndTrack* track = song.GetTrack(t);
    if (!track) continue;
    for (TrackCursor c(*track); !c.AtEnd(); c.Next()) {
      const MEvent& e = c.Event();
      // TimedChannelMessage has room for a status and two data bytes, so a longer channel message
      // is skipped.
      if (e.mStatus < 0x80 || e.mStatus >= 0xF0 || e.mDataLen > 2) continue;
      TimedChannelMessage m{times.NsAt(e.mDate), {e.mStatus, 0, 0}, 1 + e.mDataLen};
      std::copy(e.DataPtr(), e.DataPtr() + e.mDataLen, m.bytes + 1);
      messages.push_back(m);
    }
  }
  // Stability also keeps a track's own order at equal times: a note-off stored before a note-on
  // stays before it.
  std::stable_sort(messages.begin(), messages.end(),
                   [](const TimedChannelMessage& a, const TimedChannelMessage& b) { return a.ns < b.ns; });
  return messages;
}
