#pragma once
// The oracle for timing: a song's channel messages (meta events left out) in
// the order the engine plays them (date, then track, then position), each with
// its exact time from tick 0 through the song's tempo map. Header-only; links
// vyr_song.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "song/IndSong.h"
#include "song/TempoMap.h"
#include "song/TrackCursor.h"

struct ScheduledMessage {
  int64_t ns;
  std::vector<uint8_t> bytes;  // status byte first
};

inline std::vector<ScheduledMessage> ExactSchedule(const IndSong& song) {
  struct At {
    int32_t date;
    ScheduledMessage message;
  };
  const TempoMap map(song);
  std::vector<At> all;
  for (int16_t t = 0; t < song.GetNumTracks(); ++t)
    for (TrackCursor c(*song.GetTrack(t)); !c.AtEnd(); c.Next()) {
      const MEvent& e = c.Event();
      if (e.mStatus == 0xFF) continue;
      std::vector<uint8_t> bytes{e.mStatus};
      bytes.insert(bytes.end(), e.DataPtr(), e.DataPtr() + e.mDataLen);
      all.push_back({e.mDate, {map.NsAt(e.mDate), bytes}});
    }
  // Collected track by track: a stable sort by date keeps the engine's order.
  std::stable_sort(all.begin(), all.end(), [](const At& a, const At& b) { return a.date < b.date; });
  std::vector<ScheduledMessage> out;
  for (At& a : all) out.push_back(std::move(a.message));
  return out;
}
