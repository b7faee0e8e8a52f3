#pragma once
// Giving the engine a song whose chase index was made beforehand, off the
// thread that installs it: on a song of millions of events the index is the
// longest step of MIDIPlayer_SetSong.
#include <cstdint>
#include <memory>

class ChaseIndex;
class IndSong;

/// MIDIPlayer_SetSong with index, made of song, in place of the one it would
/// make; a nil index is made here as MIDIPlayer_SetSong(song) does.
int16_t MIDIPlayer_SetSong(IndSong* song, std::unique_ptr<ChaseIndex> index);
