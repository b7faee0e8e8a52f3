/*
 * Renders a song in two passes, first to a list of messages and then to sound. The engine plays
 * the song on a virtual clock into the recorder, which stores each message under its frame at 48
 * kHz. The render loop then walks that list in step with the synthesizer's blocks, so the list has
 * to be complete, and in frame order, before the first block is made. Rendering goes on past the
 * end of the song until the tail has died away or a time limit is reached.
 */
#include "bench/render/FluidSynthAtExactTimes.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int kBlock = 64;  // FluidSynth's block (FLUID_BUFSIZE)
constexpr double kRate = 48000;
// The tail after the end stops at a tenth of a second below this (-80 dBFS), as ours does.
constexpr float kSilence = 1e-4f;
constexpr int kMaxTailBlocks = static_cast<int>(10 * kRate / kBlock);

struct Timed {
  int64_t frame;
  std::vector<uint8_t> bytes;
};

struct Recorder : TimedMessageSink {
  std::vector<Timed> messages;
  void Message(int64_t us, const uint8_t* bytes, int32_t len) override {
    // Frames are rounded to the nearest: 1,500 us becomes 72, which the render loop gives at frame
    // 128. Empty messages are dropped, since Give reads the first byte unchecked.
    if (len > 0) messages.push_back({std::llround(us * kRate / 1e6), std::vector<uint8_t>(bytes, bytes + len)});
  }
};

void Give(fluid_synth_t* synth, const std::vector<uint8_t>& m) {
  const int chan = m[0] & 0x0F;
  const auto data = [&](size_t i) { return i < m.size() ? int(m[i]) : 0; };
  switch (m[0] & 0xF0) {
    case 0x80:
      fluid_synth_noteoff(synth, chan, data(1));
      break;
    case 0x90:
      if (data(2) > 0) {
        fluid_synth_noteon(synth, chan, data(1), data(2));
      } else {
        fluid_synth_noteoff(synth, chan, data(1));
      }
      break;
    case 0xA0:
      fluid_synth_key_pressure(synth, chan, data(1), data(2));
      break;
    case 0xB0:
      fluid_synth_cc(synth, chan, data(1), data(2));
      break;
    case 0xC0:
      fluid_synth_program_change(synth, chan, data(1));
      break;
    case 0xD0:
      fluid_synth_channel_pressure(synth, chan, data(1));
      break;
    case 0xE0:
      // The low seven bits come first: 0x00, 0x40 gives 8192, the centre of the bend.
      fluid_synth_pitch_bend(synth, chan, data(1) | data(2) << 7);
      break;
    default:
      if (m[0] == 0xF0 && m.size() >= 2) {
        // FluidSynth takes the data without 0xF0 and 0xF7, so F0 7E 7F 09 01 F7 goes in as four
        // bytes.
        const size_t end = m.back() == 0xF7 ? m.size() - 1 : m.size();
        fluid_synth_sysex(synth, reinterpret_cast<const char*>(m.data() + 1), static_cast<int>(end - 1), nullptr,
                          nullptr, nullptr, 0);
      } else if (m[0] == 0xFF) {
        fluid_synth_system_reset(synth);
      }
  }
}

}  // namespace

StereoSound RenderWithFluidSynthAtExactTimes(const std::string& soundFont, IndSong* song) {
  StereoSound sound;
  Recorder recorder;
  const int64_t endFrame = std::llround(PlayOnVirtualClock(song, recorder) * kRate / 1e6);
  const std::unique_ptr<fluid_settings_t, void (*)(fluid_settings_t*)> settings(new_fluid_settings(),
                                                                              delete_fluid_settings);
  if (!settings) return sound;
  fluid_settings_setnum(settings.get(), "synth.sample-rate", kRate);
  fluid_settings_setnum(settings.get(), "synth.gain", FluidNoteAllocator::kFullGain);
  fluid_settings_setint(settings.get(), "synth.reverb.active", 1);
  fluid_settings_setint(settings.get(), "synth.chorus.active", 1);
  fluid_settings_setint(settings.get(), "synth.polyphony", 256);
  fluid_settings_setint(settings.get(), "synth.device-id", 16);  // as the plug-in: a file's GS and XG device
  // Declared after the settings so that it is destroyed first, as the synthesizer uses them while
  // it lives.
  const std::unique_ptr<fluid_synth_t, void (*)(fluid_synth_t*)> synth(new_fluid_synth(settings.get()),
                                                                      delete_fluid_synth);
  if (!synth || fluid_synth_sfload(synth.get(), soundFont.c_str(), 1) == FLUID_FAILED) return sound;

  sound.rate = static_cast<int>(kRate);
  float left[kBlock], right[kBlock];
  size_t next = 0;
  int silentBlocks = 0;
  for (int64_t block = 0;; block += kBlock) {
    // The messages whose frame lies in the block just ended, or at its end.
    for (; next < recorder.messages.size() && recorder.messages[next].frame <= block; ++next)
      Give(synth.get(), recorder.messages[next].bytes);
    // Ends only once the song is over and its messages are given, and then after 75 silent blocks
    // in a row (0.1 s) or 7,500 blocks (10 s) of tail. Silence before the end counts toward the
    // 75.
    if (block >= endFrame && next == recorder.messages.size() &&
        (silentBlocks >= kRate / 10 / kBlock || block - endFrame >= int64_t(kMaxTailBlocks) * kBlock))
      break;
    fluid_synth_write_float(synth.get(), kBlock, left, 0, 1, right, 0, 1);
    float peak = 0;
    for (int i = 0; i < kBlock; ++i) {
      sound.samples.push_back(left[i]);
      sound.samples.push_back(right[i]);
      peak = std::max({peak, std::fabs(left[i]), std::fabs(right[i])});
    }
    silentBlocks = peak < kSilence ? silentBlocks + 1 : 0;
  }
  return sound;
}
