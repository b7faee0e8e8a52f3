// FluidSynth applies what it is told at the start of its next 64-frame block,
// which would put notes up to 63 frames (1.3 ms) late. So the synthesizer is
// made of eight, whose blocks begin 8 frames apart: each note-on goes to the
// one whose next block begins soonest (at most 7 frames late), every other
// message to all of them, and their outputs are summed.
//
// They run no reverb or chorus of their own: their voices' sends are summed
// too, and one reverb and one chorus (FluidSynth's design at its defaults)
// run over the sums, as one synthesizer playing every note would; eight
// reverbs and choruses cost as much as the voices of a dense song.
//
// A synthesizer with no voice sleeps: it is not rendered until a note is
// given to it, and then first catches up the part of a block it missed, so
// that its blocks begin where they did. It all loads the SoundFont once.
#include "plugin_qt/OfflineSynth.h"

#include <fluidsynth.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "plugin_qt/Chorus.h"
#include "plugin_qt/FluidNoteAllocator.h"
#include "plugin_qt/FluidScheduler.h"
#include "plugin_qt/NewQTDevice.h"
#include "plugin_qt/Reverb.h"

namespace {

constexpr int kBlock = 64;  // FluidSynth's block (FLUID_BUFSIZE)
constexpr int kPhases = 8;
constexpr int kPhaseStep = kBlock / kPhases;
static_assert(kPhaseStep - 1 == kVyrOfflineLateFrames);

bool IsNoteOn(const uint8_t* bytes, int32_t len) { return len >= 3 && (bytes[0] & 0xF0) == 0x90 && bytes[2] != 0; }

}  // namespace

struct VyrOfflineSynth {
  struct Phase {
    std::unique_ptr<NewQTDevice> device;
    fluid_synth_t* synth = nullptr;
    bool asleep = true;
    int64_t skipped = 0;       // frames not rendered while asleep
  };
  Phase phases[kPhases];
  int64_t frame = 0;  // the next frame to be rendered
  bool notesOnBlocks = false;  // every note to the synthesizer whose blocks begin at frame 0
  // Run over the summed sends; none where the synthesizers keep their own.
  std::unique_ptr<Reverb> reverb;
  std::unique_ptr<Chorus> chorus;
  // The summed sends: reverb and chorus, each left and right (FluidSynth
  // sends on the left alone, which the effects take).
  std::vector<float> sends[4];
};

namespace {

// Renders frames of synth into nothing, by the call that renders it
// otherwise: FluidSynth 2.3 keeps the rest of a block apart for each call, so
// that frames taken by the other would not move where its blocks begin.
void Discard(fluid_synth_t* synth, int frames) {
  if (frames <= 0) return;
  std::vector<float> scratch(frames);
  float* buffers[4] = {scratch.data(), scratch.data(), scratch.data(), scratch.data()};
  fluid_synth_process(synth, frames, 4, buffers, 2, buffers);
}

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
      VyrOfflineSynth::Phase& phase = synth->phases[k];
      phase.device = std::make_unique<NewQTDevice>(nullptr, kOfflineNoteAllocatorSubType);
      phase.synth = FluidScheduler::Of(phase.device->Allocator())->Allocator().Synth();
      // Frames rendered ahead and dropped, so that this synthesizer's blocks
      // begin at frames k * kPhaseStep (mod kBlock).
      Discard(phase.synth, (kBlock - k * kPhaseStep) % kBlock);
    }
  } catch (const VyrError&) {
    return nullptr;
  }
  int ownReverb = 1;
  fluid_settings_getint(fluid_synth_get_settings(synth->phases[0].synth), "synth.reverb.active", &ownReverb);
  if (!ownReverb) {
    const double rate = VyrOfflineSynth_SampleRate(synth.get());
    synth->reverb = std::make_unique<Reverb>(rate);
    synth->chorus = std::make_unique<Chorus>(rate);
  }
  return synth.release();
}

VYR_OFFLINE_EXPORT void VyrOfflineSynth_Destroy(VyrOfflineSynth* synth) { delete synth; }

VYR_OFFLINE_EXPORT double VyrOfflineSynth_SampleRate(const VyrOfflineSynth* synth) {
  double rate = 0;
  fluid_settings_getnum(fluid_synth_get_settings(synth->phases[0].synth), "synth.sample-rate", &rate);
  return rate;
}

VYR_OFFLINE_EXPORT void VyrOfflineSynth_StartNotesOnBlocks(VyrOfflineSynth* synth, bool onBlocks) {
  synth->notesOnBlocks = onBlocks;
}

VYR_OFFLINE_EXPORT void VyrOfflineSynth_Message(VyrOfflineSynth* synth, const uint8_t* bytes, int32_t len) {
  if (IsNoteOn(bytes, len)) {
    // The synthesizer whose next block begins first at or after this frame.
    const int offset = static_cast<int>(synth->frame % kBlock);
    const int k = synth->notesOnBlocks ? 0 : (offset + kPhaseStep - 1) / kPhaseStep % kPhases;
    VyrOfflineSynth::Phase& phase = synth->phases[k];
    if (phase.asleep) {
      // Silent, so the frames it catches up are dropped.
      Discard(phase.synth, static_cast<int>(phase.skipped % kBlock));
      phase.asleep = false;
    }
    Play(*phase.device, bytes, len);
    return;
  }
  for (auto& phase : synth->phases) Play(*phase.device, bytes, len);
}

VYR_OFFLINE_EXPORT void VyrOfflineSynth_Render(VyrOfflineSynth* synth, int32_t frames, float* left,
                                               float* right) {
  if (frames <= 0) return;
  std::fill(left, left + frames, 0.0f);
  std::fill(right, right + frames, 0.0f);
  float* dry[2] = {left, right};
  // Where the synthesizers keep their own effects, those go into the mix.
  float* fx[4] = {left, right, left, right};
  if (synth->reverb) {
    for (int i = 0; i < 4; ++i) {
      synth->sends[i].assign(frames, 0.0f);
      fx[i] = synth->sends[i].data();
    }
  }
  for (VyrOfflineSynth::Phase& phase : synth->phases) {
    if (phase.asleep) {
      phase.skipped += frames;
      continue;
    }
    // Adds its voices and sends to the sums.
    fluid_synth_process(phase.synth, frames, 4, fx, 2, dry);
    if (fluid_synth_get_active_voice_count(phase.synth) == 0) {
      phase.asleep = true;
      phase.skipped = 0;
    }
  }
  if (synth->reverb) {
    synth->reverb->Process(fx[0], left, right, frames);
    synth->chorus->Process(fx[2], left, right, frames);
  }
  synth->frame += frames;
}
