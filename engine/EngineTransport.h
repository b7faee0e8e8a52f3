#pragma once
// Transport and scheduling internals, for code that holds the engine lock.
#include <cstdint>

class MIDITimer;

/// Stops the clock and the alarm and silences the device, without broadcasting.
void InternalStopPlay();
/// Pauses a running song (clock, alarm, sounding notes), without broadcasting.
void InterruptPause();
/// Stops a song that has been read to its end.
void CheckStop();
/// Sends every message of the next date; true with *nextDate = the date after
/// it, false when the song is over (*nextDate = -1 when this call finished it).
int16_t ReadAndProcessNextEvent(int32_t* nextDate);
/// The alarm, on the timer thread (the lock is taken by MIDITimer::Action).
void InternalClockAlarm(MIDITimer* timer);

namespace locked {
void StopPlay();
void Pause();
void Restart();
}  // namespace locked
