#pragma once
// The singer's controls on the song's messages: the key (a transposition of
// every channel but the drum channel) and channel mute and solo. The tempo
// control is the clock's rate (MIDIClock::SetRate). Every function here runs
// with the engine lock held; at the defaults nothing is altered.
#include <cstdint>

namespace controls {
/// Applies the key and mute/solo to one song channel message on its way to
/// the device: note numbers of note-on, note-off and polyphonic aftertouch are
/// moved (in place, in data) except on the drum channel; a note moved outside
/// 0..127 is dropped, its off and aftertouch too; a note-on on a silenced
/// channel is dropped. Notes the song struck are counted for the activity
/// lights, silenced or not. False when the message must not be sent.
bool Apply(unsigned char status, unsigned char* data, int32_t len);

/// Releases the sounding notes that the new key would no longer match, then
/// takes it (already within range).
void SetKey(int16_t semitones);
int16_t Key();
/// Takes the new mute and solo sets (bit n: channel n). Every channel that
/// falls silent while it sounds has its notes released, then All Sound Off.
void SetChannels(uint16_t muted, uint16_t soloed);
uint16_t Muted();
uint16_t Soloed();
/// Channels struck by the song since the last call, or sounding now.
uint16_t TakeActivity();
/// Key 0, nothing muted or soloed, no activity.
void Reset();
}  // namespace controls

namespace locked {
/// Every control back to its default (the clock's rate too), broadcasting
/// each that changes.
void ResetPlayControls();
}  // namespace locked
