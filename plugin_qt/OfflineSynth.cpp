// FluidSynth applies what it is told at the start of its next 64-frame block,
// which would put notes up to 63 frames (1.3 ms) late. So the synthesizer is
// made of eight, whose blocks begin 8 frames apart: each note-on goes to the
// one whose next block begins soonest (at most 7 frames late), every other
// message to all of them, and their outputs are summed. Reverb and chorus are
// linear, so the sum sounds as one synthesizer playing every note.
#include "plugin_qt/OfflineSynth.h"

#include <fluidsynth.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "plugin_qt/FluidNoteAllocator.h"
#include "plugin_qt/FluidScheduler.h"
#include "plugin_qt/NewQTDevice.h"

namespace {

constexpr int kBlock = 64;  // FluidSynth's block (FLUID_BUFSIZE)
constexpr int kPhases = 8;
constexpr int kPhaseStep = kBlock / kPhases;
static_assert(kPhaseStep - 1 == kVyrOfflineLateFrames);

bool IsNoteOn(const uint8_t* bytes, int32_t len) { return len >= 3 && (bytes[0] & 0xF0) == 0x90 && bytes[2] != 0; }

}  // namespace

struct VyrOfflineSynth {
  std::unique_ptr<NewQTDevice> devices[kPhases];
  fluid_synth_t* synths[kPhases] = {};
  int64_t frame = 0;  // the next frame to be rendered
  std::vector<float> left, right;  // one synthesizer's part of a render
};

namespace {

void Play(NewQTDevice& device, const uint8_t* bytes, int32_t len) {
  try {
    device.ProcessMessage(bytes, len);
  } catch (const VyrError&) {
    // A message the device refuses is dropped, as the plug-in drops it.
  }
}

}  // namespace

VYR_OFFLINE_EXPORT const char* VyrOfflineSynth_SoundFont() {
  static const std::string path = FluidNoteAllocator::FindGMSoundFont();
  return path.empty() ? nullptr : path.c_str();
}

VYR_OFFLINE_EXPORT VyrOfflineSynth* VyrOfflineSynth_Create() {
  auto synth = std::make_unique<VyrOfflineSynth>();
  try {
    for (int k = 0; k < kPhases; ++k) {
      synth->devices[k] = std::make_unique<NewQTDevice>(nullptr, kOfflineNoteAllocatorSubType);
      synth->synths[k] = FluidScheduler::Of(synth->devices[k]->Allocator())->Allocator().Synth();
      // Frames rendered ahead and dropped, so that this synthesizer's blocks
      // begin at frames k * kPhaseStep (mod kBlock).
      const int ahead = (kBlock - k * kPhaseStep) % kBlock;
      if (ahead > 0) {
        std::vector<float> scratch(ahead);
        fluid_synth_write_float(synth->synths[k], ahead, scratch.data(), 0, 1, scratch.data(), 0, 1);
      }
    }
  } catch (const VyrError&) {
    return nullptr;
  }
  return synth.release();
}

VYR_OFFLINE_EXPORT void VyrOfflineSynth_Destroy(VyrOfflineSynth* synth) { delete synth; }

VYR_OFFLINE_EXPORT double VyrOfflineSynth_SampleRate(const VyrOfflineSynth* synth) {
  double rate = 0;
  fluid_settings_getnum(fluid_synth_get_settings(synth->synths[0]), "synth.sample-rate", &rate);
  return rate;
}

VYR_OFFLINE_EXPORT void VyrOfflineSynth_Message(VyrOfflineSynth* synth, const uint8_t* bytes, int32_t len) {
  if (IsNoteOn(bytes, len)) {
    // The synthesizer whose next block begins first at or after this frame.
    const int offset = static_cast<int>(synth->frame % kBlock);
    const int k = (offset + kPhaseStep - 1) / kPhaseStep % kPhases;
    Play(*synth->devices[k], bytes, len);
    return;
  }
  for (auto& device : synth->devices) Play(*device, bytes, len);
}

VYR_OFFLINE_EXPORT void VyrOfflineSynth_Render(VyrOfflineSynth* synth, int32_t frames, float* left,
                                               float* right) {
  if (frames <= 0) return;
  synth->left.resize(frames);
  synth->right.resize(frames);
  std::fill(left, left + frames, 0.0f);
  std::fill(right, right + frames, 0.0f);
  for (fluid_synth_t* one : synth->synths) {
    fluid_synth_write_float(one, frames, synth->left.data(), 0, 1, synth->right.data(), 0, 1);
    for (int32_t i = 0; i < frames; ++i) {
      left[i] += synth->left[i];
      right[i] += synth->right[i];
    }
  }
  synth->frame += frames;
}
