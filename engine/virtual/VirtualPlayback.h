#pragma once
// A whole song through the real engine on a virtual clock: what the output
// device receives from Play to the song's end, each message with the time in
// us from Play at which the engine hands it over. The same schedule as real
// playback, without the wait; for timelines, offline rendering and checks.
#include <cstdint>

class IndSong;

/// Receives the messages in the order the engine sends them.
class TimedMessageSink {
 public:
  virtual ~TimedMessageSink() = default;
  /// bytes: one whole message, status byte first; us: time from Play.
  virtual void Message(int64_t us, const uint8_t* bytes, int32_t len) = 0;
};

/// The singer's controls for a whole run (see MIDIPlayer_SetKey,
/// MIDIPlayer_SetTempoScale and MIDIPlayer_SetVolume).
struct PlaybackControls {
  int16_t key = 0;
  int16_t tempoPercent = 100;
  int16_t volumePercent = 100;
};

/// Initialises the engine on a VirtualClock, sets the controls, plays song
/// from date 0 (reset sequence at time 0) to its end and the stop that
/// follows, then cleans the engine up: no other engine may be in use in the process meanwhile. Returns
/// the time of the song's last date in us (0 for a song that cannot play).
/// Errors raised by the engine pass to the caller, the engine cleaned up.
int64_t PlayOnVirtualClock(IndSong* song, TimedMessageSink& sink, const PlaybackControls& controls = {});
