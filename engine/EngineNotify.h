#pragma once
// The notification side of the engine, for code that holds the engine lock.
#include <cstdint>

/// Wakes MIDIPlayer_WaitForWork; never blocks (safe on the timer thread).
void SignalKaraokeWork();
/// When newValue differs from *oldValue: stores it and broadcasts message.
void BroadcastIfChanged(int32_t* oldValue, int32_t newValue, int32_t message);
/// Announces a moved position (msg_PositionChanged), then a changed tempo (msg_TempoChanged).
void CheckBroadcastValues();

namespace locked {
/// Queues message on the internal channel; 'asrt' without the channel.
void BroadcastMessage(int32_t message);
}  // namespace locked
