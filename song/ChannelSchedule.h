#pragma once
// A song's channel messages with their real times, in the order the engine
// plays them: for renders that run beside the engine (which plays one song at
// a time) and so cannot use it.
#include <cstdint>
#include <vector>

class IndSong;

struct TimedChannelMessage {
  int64_t ns;  // from tick 0, through the song's tempo map
  uint8_t bytes[3];
  int32_t len;  // 1 to 3
};

/// Every channel message of song (meta events and system exclusives left
/// out), by time; at equal times, track by track in order, as the engine merges them.
std::vector<TimedChannelMessage> ChannelSchedule(const IndSong& song);
