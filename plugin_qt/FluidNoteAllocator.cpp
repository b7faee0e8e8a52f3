#include "plugin_qt/FluidNoteAllocator.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <utility>
#include <unistd.h>
#include <vector>

#include "platform/LFileStream.h"
#include "plugin_qt/AudioDrivers.h"
#include "plugin_qt/OpenMpWorkers.h"
#include "plugin_qt/SharedSoundFont.h"
#include "plugin_qt/SoundFontChoice.h"

namespace {

// FluidSynth opens its JACK client without JackNoStartServer and has no setting
// for it; this makes libjack leave a missing server missing. Our players set it
// in main before any thread starts, and then this changes nothing; for another
// host it is set as the library loads, before the plug-in starts a thread of
// its own. A user's own setting stays.
__attribute__((constructor)) void LeaveAMissingJackServerMissing() { setenv("JACK_NO_START_SERVER", "1", 0); }

// Drivers whose sound server ended, with what their thread may still reach:
// never deleted, and kept reachable so that leak checkers see them as kept.
struct LostDriver {
  fluid_audio_driver_t* driver;
  fluid_settings_t* settings;
  fluid_synth_t* synth;
  void* hook;
};
std::mutex gLostLock;
std::vector<LostDriver>& LostDrivers() {
  static auto* lost = new std::vector<LostDriver>;
  return *lost;
}

constexpr int kDrumBank = 128;
constexpr int kSysExDevice = 0x10;
constexpr int kPanController = 10;
constexpr int kBalanceController = 8;

int ClampMidi(int32_t value) { return std::clamp<int32_t>(value, 0, 127); }

// 0..32767 back to 0..127; rounding undoes the truncation of the forward scale.
int FromQTScale(int32_t value) { return ClampMidi((value * 127 + 16383) / 32767); }

}  // namespace

bool FluidNoteAllocator::IsInstrument(int32_t instrument) {
  return (instrument >= 1 && instrument <= 128) ||
         (instrument >= kFirstDrumKit && instrument < kFirstDrumKit + 128);
}

std::string FluidNoteAllocator::FindGMSoundFont() {
  // A named SoundFont is taken as it is: one that cannot be loaded fails to
  // start, rather than another playing in its place.
  if (const char* chosen = std::getenv(kVyrqtSoundFontVariable); chosen && *chosen) return chosen;
  for (const char* name : kDefaultSoundFonts)
    if (const std::string path = std::string(kDefaultSoundFontFolder) + "/" + name; access(path.c_str(), R_OK) == 0)
      return path;
  return {};
}

std::unique_ptr<FluidNoteAllocator> FluidNoteAllocator::Create(const std::string& soundFontPath,
                                                               double sampleRate, bool shareSoundFont,
                                                               bool effectSendsOnly) {
  // FluidSynth would wait for ever on a named pipe: only a file is loaded, by
  // the rule that song files pass (the host says why in words beforehand).
  if (!LFileStream(soundFontPath.c_str()).IsOpen()) return nullptr;
  KeepOpenMpOnCallingThread();
  std::unique_ptr<FluidNoteAllocator> na(new FluidNoteAllocator);
  na->mSettings = new_fluid_settings();
  if (!na->mSettings) return nullptr;
  fluid_settings_setnum(na->mSettings, "synth.sample-rate", sampleRate);
  // Heard on a JACK system only when connected to its outputs.
  fluid_settings_setint(na->mSettings, "audio.jack.autoconnect", 1);
  fluid_settings_setstr(na->mSettings, "audio.jack.id", "vyrplayer");
  // A file's GS and XG resets address device 0x10: FluidSynth's own default
  // (0) would leave them unheard. Broadcasts (0x7F) are taken either way.
  fluid_settings_setint(na->mSettings, "synth.device-id", kSysExDevice);
  // FluidSynth fills the effect buffers with the bare sends only for an
  // effects unit of its own; one left empty passes the sound through untouched.
  if (effectSendsOnly && fluid_settings_setint(na->mSettings, "synth.ladspa.active", 1) == FLUID_OK) {
    fluid_settings_setint(na->mSettings, "synth.reverb.active", 0);
    fluid_settings_setint(na->mSettings, "synth.chorus.active", 0);
  }
  na->mSynth = new_fluid_synth(na->mSettings);
  if (!na->mSynth) return nullptr;
  if (shareSoundFont) {
    SharedSoundFont* shared = SharedSoundFont::Load(soundFontPath);
    na->mSoundFont = shared ? shared->AddTo(na->mSynth) : FLUID_FAILED;
    if (shared) shared->Release();  // the stand-in holds its own use
  } else {
    na->mSoundFont = fluid_synth_sfload(na->mSynth, soundFontPath.c_str(), 1);
  }
  if (na->mSoundFont == FLUID_FAILED) return nullptr;
  return na;
}

std::atomic<int64_t> FluidNoteAllocator::sAudioLosses{0};

// Between a driver's thread and the render it was given: a lost driver is
// never deleted, and its thread may still run a cycle after the render's data
// have gone; once cut, a cycle is silence.
struct FluidNoteAllocator::AudioHook {
  std::atomic<fluid_audio_func_t> render;
  void* data;
  std::atomic<int> inside{0};

  static int Call(void* hook, int len, int nfx, float* fx[], int nout, float* out[]) {
    auto* self = static_cast<AudioHook*>(hook);
    self->inside.fetch_add(1);
    int result = FLUID_OK;
    if (const fluid_audio_func_t render = self->render.load()) {
      result = render(self->data, len, nfx, fx, nout, out);
    } else {
      for (int i = 0; i < nout; ++i)
        if (out[i]) std::fill(out[i], out[i] + len, 0.0f);
    }
    self->inside.fetch_sub(1);
    return result;
  }
  // After it returns, no cycle touches data.
  void Cut() {
    render.store(nullptr);
    while (inside.load() != 0) usleep(100);
  }
};

FluidNoteAllocator::~FluidNoteAllocator() {
  if (AudioLost()) {
    if (mHook) mHook->Cut();
    std::lock_guard lock(gLostLock);
    LostDrivers().push_back({mDriver, mSettings, mSynth, mHook});
    mDriver = nullptr;
    mSettings = nullptr;
    mSynth = nullptr;
    mHook = nullptr;
  }
  if (mDriver) delete_fluid_audio_driver(mDriver);
  delete mHook;
  if (mSynth) delete_fluid_synth(mSynth);
  if (mSettings) delete_fluid_settings(mSettings);
}

bool FluidNoteAllocator::StartAudio(fluid_audio_func_t render, void* data) {
  if (render && !mHook) mHook = new AudioHook{{render}, data};
  const auto open = [&] {
    return mHook ? new_fluid_audio_driver2(mSettings, AudioHook::Call, mHook) : new_fluid_audio_driver(mSettings, mSynth);
  };
  mLossesAtStart = sAudioLosses.load();
  mDriver = open();
  for (const char* name : kAudioDrivers) {
    if (mDriver) break;
    if (fluid_settings_str_equal(mSettings, "audio.driver", name)) continue;  // tried first
    if (fluid_settings_setstr(mSettings, "audio.driver", name) == FLUID_OK) mDriver = open();
  }
  return mDriver != nullptr;
}

bool FluidNoteAllocator::Owns(NoteChannel channel) const {
  return channel >= mChannels && channel < mChannels + mChannelsInUse;
}

void FluidNoteAllocator::InitChannel(int chan) {
  fluid_synth_all_notes_off(mSynth, chan);
  fluid_synth_cc(mSynth, chan, 121, 0);  // reset all controllers: bend, sustain, expression...
  // Reset all controllers keeps the volume, pan and balance: they start again
  // too, fine halves included, with the bend range.
  for (const auto& [controller, value] : {std::pair{7, 100}, {39, 0}, {kPanController, 64}, {42, 0},
                                          {kBalanceController, 64}, {40, 0}})
    fluid_synth_cc(mSynth, chan, controller, value);
  fluid_synth_pitch_wheel_sens(mSynth, chan, kDefaultBendSemitones);
}

NoteChannel FluidNoteAllocator::NewNoteChannel(int32_t instrument) {
  if (mChannelsInUse == kChannelCount) return nullptr;
  NoteChannel channel = &mChannels[mChannelsInUse];
  channel->fluidChannel = mChannelsInUse;
  ++mChannelsInUse;
  if (SetInstrumentNumber(channel, instrument) != 0) {
    --mChannelsInUse;
    return nullptr;
  }
  InitChannel(channel->fluidChannel);
  return channel;
}

ComponentResult FluidNoteAllocator::ResetNoteChannel(NoteChannel channel) {
  if (!Owns(channel)) return kNoteAllocatorErr;
  InitChannel(channel->fluidChannel);
  return 0;
}

ComponentResult FluidNoteAllocator::PlayNote(NoteChannel channel, int32_t pitch, int32_t velocity) {
  if (!Owns(channel)) return kNoteAllocatorErr;
  const int result = velocity > 0
                         ? fluid_synth_noteon(mSynth, channel->fluidChannel, pitch, velocity)
                         : fluid_synth_noteoff(mSynth, channel->fluidChannel, pitch);
  return result == FLUID_OK ? 0 : kNoteAllocatorErr;
}

ComponentResult FluidNoteAllocator::SetController(NoteChannel channel, int32_t controller,
                                                  int32_t value) {
  if (!Owns(channel)) return kNoteAllocatorErr;
  const int chan = channel->fluidChannel;
  int result;
  if (controller == kControllerPitchBend) {
    // Over the channel's bend range, which the song sets (registered parameter 0).
    int range = kDefaultBendSemitones;
    fluid_synth_get_pitch_wheel_sens(mSynth, chan, &range);
    range = std::max(range, 1);
    const double semitones = std::clamp(value / 256.0, double(-range), double(range));
    const long wheel = std::lround(8192 + semitones * 8192 / range);
    result = fluid_synth_pitch_bend(mSynth, chan, static_cast<int>(std::clamp(wheel, 0L, 16383L)));
  } else if (controller == kPanController) {
    result = fluid_synth_cc(mSynth, chan, controller, ClampMidi((value - 256) / 2));
  } else if (controller >= 64 && controller <= 69) {
    result = fluid_synth_cc(mSynth, chan, controller, value != 0 ? 127 : 0);
  } else if ((controller >= 0 && controller <= 31) || (controller >= 70 && controller <= 95)) {
    result = fluid_synth_cc(mSynth, chan, controller, FromQTScale(value));
  } else if (controller == kControllerAllSoundOff || controller == kControllerAllNotesOff) {
    result = fluid_synth_cc(mSynth, chan, controller, 0);
  } else {
    return kNoteAllocatorErr;
  }
  return result == FLUID_OK ? 0 : kNoteAllocatorErr;
}

ComponentResult FluidNoteAllocator::PlayMIDIMessage(NoteChannel channel, int32_t kind, int32_t data1,
                                                    int32_t data2) {
  if (!Owns(channel)) return kNoteAllocatorErr;
  const int chan = channel->fluidChannel;
  const int d1 = data1 & 0x7F, d2 = data2 & 0x7F;
  int result = FLUID_FAILED;
  switch (kind) {
    case 0x8: result = fluid_synth_noteoff(mSynth, chan, d1); break;
    case 0x9: result = d2 ? fluid_synth_noteon(mSynth, chan, d1, d2) : fluid_synth_noteoff(mSynth, chan, d1); break;
    case 0xA: result = fluid_synth_key_pressure(mSynth, chan, d1, d2); break;
    case 0xB: result = fluid_synth_cc(mSynth, chan, d1, d2); break;
    // From the bank selected, falling back to bank 0 (or the first kit) as FluidSynth does.
    case 0xC: result = fluid_synth_program_change(mSynth, chan, d1); break;
    case 0xD: result = fluid_synth_channel_pressure(mSynth, chan, d1); break;
    case 0xE: result = fluid_synth_pitch_bend(mSynth, chan, d1 | d2 << 7); break;
    default: break;
  }
  return result == FLUID_OK ? 0 : kNoteAllocatorErr;
}

ComponentResult FluidNoteAllocator::SysEx(const uint8_t* data, int32_t len) {
  if (len < 2 || data[0] != 0xF0 || data[len - 1] != 0xF7) return kNoteAllocatorErr;
  // FluidSynth takes the message without its F0 and F7.
  const int result = fluid_synth_sysex(mSynth, reinterpret_cast<const char*>(data + 1), len - 2, nullptr,
                                       nullptr, nullptr, 0);
  return result == FLUID_OK ? 0 : kNoteAllocatorErr;
}

ComponentResult FluidNoteAllocator::SetBalance(NoteChannel channel, int32_t balance) {
  if (!Owns(channel)) return kNoteAllocatorErr;
  const int value = ClampMidi((balance + 128) / 2);
  return fluid_synth_cc(mSynth, channel->fluidChannel, kBalanceController, value) == FLUID_OK
             ? 0
             : kNoteAllocatorErr;
}

ComponentResult FluidNoteAllocator::SetMasterVolume(int32_t volume) {
  const double share = std::clamp(volume, 0, kFullMasterVolume) / double(kFullMasterVolume);
  fluid_synth_set_gain(mSynth, static_cast<float>(kFullGain * share));
  return 0;
}

ComponentResult FluidNoteAllocator::SetInstrumentNumber(NoteChannel channel, int32_t instrument) {
  if (!Owns(channel)) return kNoteAllocatorErr;
  if (!IsInstrument(instrument)) return kNoteAllocatorErr;
  const bool drums = instrument >= kFirstDrumKit;
  const int bank = drums ? kDrumBank : 0;
  const int program = drums ? instrument - kFirstDrumKit : instrument - 1;
  const int type = drums ? CHANNEL_TYPE_DRUM : CHANNEL_TYPE_MELODIC;
  const int chan = channel->fluidChannel;
  fluid_synth_set_channel_type(mSynth, chan, type);
  if (fluid_synth_program_select(mSynth, chan, mSoundFont, bank, program) == FLUID_OK) return 0;
  return fluid_synth_program_select(mSynth, chan, mSoundFont, bank, 0) == FLUID_OK
             ? 0
             : kNoteAllocatorErr;
}
