// The public side of the singer's controls: each change under the engine lock,
// broadcast when it took effect.
#include <algorithm>

#include "engine/EngineNotify.h"
#include "engine/EngineState.h"
#include "engine/IndReader.h"
#include "engine/MIDIClock.h"
#include "engine/MIDIPlayerEngine.h"
#include "engine/MIDITimer.h"
#include "engine/PlayControls.h"

namespace {
// The engine lock must be held. Both sets are changed in one call, so listeners get one message,
// and none when neither set differs.
void SetChannelsLocked(uint16_t muted, uint16_t soloed) {
  if (muted == controls::Muted() && soloed == controls::Soloed()) return;
  controls::SetChannels(muted, soloed);
  locked::BroadcastMessage(msg_ChannelsChanged);
}

// Returns the set with the bit of ch switched; ch must be 0 to 15. Switching channel 9 on turns
// 0x0001 into 0x0201.
uint16_t WithChannel(uint16_t set, int16_t ch, bool on) {
  const uint16_t bit = uint16_t(1u << ch);
  return on ? uint16_t(set | bit) : uint16_t(set & ~bit);
}
}  // namespace

namespace locked {
// Returns the controls to neutral under the caller's lock and announces only those that were not
// neutral already. gClock must exist.
void ResetPlayControls() {
  if (controls::Key() != 0) {
    controls::SetKey(0);
    locked::BroadcastMessage(msg_KeyChanged);
  }
  if (gClock->GetRate() != kTempoScaleNormal) {
    gClock->SetRate(kTempoScaleNormal);
    locked::BroadcastMessage(msg_TempoScaleChanged);
  }
  SetChannelsLocked(0, 0);
  controls::Reset();  // the activity of the song before
}
}  // namespace locked

void MIDIPlayer_SetKey(int16_t semitones) {
  RunLocked([&] {
    // Clamped before the comparison, so a request beyond the limit changes and announces nothing
    // when the key is already at that limit.
    const int16_t key = std::clamp(semitones, kKeyMin, kKeyMax);
    if (!gPlayerInitialized || key == controls::Key()) return;
    controls::SetKey(key);
    locked::BroadcastMessage(msg_KeyChanged);
  });
}

int16_t MIDIPlayer_GetKey() { return RunLocked(controls::Key); }

void MIDIPlayer_SetTempoScale(int16_t percent) {
  RunLocked([&] {
    const int16_t scale = std::clamp(percent, kTempoScaleMin, kTempoScaleMax);
    if (!gPlayerInitialized || scale == gClock->GetRate()) return;
    // The new rate must be in place before the alarm is armed again. A paused, stopped or
    // completed song has no next event to wait for, so it gets no alarm here.
    gClock->SetRate(scale);
    // The armed alarm was timed at the old rate.
    if (gPlayerActive && !gPlayerPaused && !gReader->IsSongCompleted())
      gTimer->CallMeWhen(gReader->GetNextDate());
    locked::BroadcastMessage(msg_TempoScaleChanged);
  });
}

int16_t MIDIPlayer_GetTempoScale() {
  // Before there is a clock, the scale reads as normal.
  return RunLocked([]() -> int16_t { return gClock ? int16_t(gClock->GetRate()) : kTempoScaleNormal; });
}

void MIDIPlayer_SetChannelMute(int16_t ch, bool muted) {
  RunLocked([&] {
    // A channel outside 0 to 15 has no bit in the set and is ignored.
    if (!gPlayerInitialized || ch < 0 || ch > 15) return;
    // The other set is read under the same lock as the change, so a solo made on another thread at
    // the same moment is not overwritten with an old value.
    SetChannelsLocked(WithChannel(controls::Muted(), ch, muted), controls::Soloed());
  });
}

void MIDIPlayer_SetChannelSolo(int16_t ch, bool soloed) {
  RunLocked([&] {
    if (!gPlayerInitialized || ch < 0 || ch > 15) return;
    SetChannelsLocked(controls::Muted(), WithChannel(controls::Soloed(), ch, soloed));
  });
}

uint16_t MIDIPlayer_GetMutedChannels() { return RunLocked(controls::Muted); }

uint16_t MIDIPlayer_GetSoloChannels() { return RunLocked(controls::Soloed); }

uint16_t MIDIPlayer_TakeChannelActivity() { return RunLocked(controls::TakeActivity); }
