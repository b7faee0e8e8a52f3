// The player's volume: the universal Master Volume message, sent when the
// volume changes and again after every GM System On (which puts a synthesizer
// back to full volume). At full volume nothing is sent, so that the stream
// stays the song's own.
#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/EngineRouting.h"
#include "engine/EngineState.h"
#include "engine/MIDIPlayerEngine.h"

namespace {

std::atomic<int16_t> gVolume{kVolumeMax};

void SendMasterVolume(int16_t percent) {
  if (!gMidiDevice) return;
  const int value = static_cast<int>(std::lround(percent * 16383.0 / kVolumeMax));
  unsigned char message[8] = {0xF0, 0x7F, 0x7F, 0x04, 0x01, static_cast<unsigned char>(value & 0x7F),
                              static_cast<unsigned char>(value >> 7), 0xF7};
  MIDIPlayer_ProcessMessage(message, sizeof message);
}

}  // namespace

namespace locked {
void SendVolumeAfterReset() {
  if (gVolume != kVolumeMax) SendMasterVolume(gVolume);
}
}  // namespace locked

void MIDIPlayer_SetVolume(int16_t percent) {
  RunLocked([&] {
    const int16_t volume = std::clamp(percent, int16_t{0}, kVolumeMax);
    if (volume == gVolume) return;
    gVolume = volume;
    if (gPlayerInitialized) SendMasterVolume(volume);
  });
}

int16_t MIDIPlayer_GetVolume() { return gVolume; }
