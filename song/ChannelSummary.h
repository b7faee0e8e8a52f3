#pragma once
// Which channels a song uses, and what a user would call each: the name of
// the track that plays it and the program it starts with.
#include <cstdint>
#include <string>
#include <vector>

class IndSong;

struct ChannelUse {
  int16_t channel;        // 0-15
  std::string trackName;  // bytes as in the file; "" when no track naming it plays it
  int16_t program;        // its earliest program change (0-127); -1 when it has none
};

/// Every channel that some channel message of the song addresses, in channel
/// order. The track name is that of the first track (in index order) with a
/// name whose messages address the channel; of several program changes on the
/// channel the earliest counts (lower tracks first at one date).
std::vector<ChannelUse> ChannelsUsed(const IndSong& song);
