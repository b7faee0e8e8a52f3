// The synthesizer calls of the note-channel device, carried out by
// FluidNoteAllocator; those that play are timed by a FluidScheduler, which is
// the component instance.
#include <fluidsynth.h>

#include <cstring>

#include "plugin_qt/FluidNoteAllocator.h"
#include "plugin_qt/FluidScheduler.h"
#include "plugin_qt/QTMusic.h"

namespace {

constexpr double kSampleRate = 48000;  // an audio driver may change it to its own

FluidScheduler* Scheduler(NoteAllocator na) { return FluidScheduler::Of(na); }
FluidNoteAllocator* Allocator(NoteAllocator na) { return &Scheduler(na)->Allocator(); }

/// Queues a call for its time; a channel that is not the allocator's is
/// refused at once, as the allocator would refuse it.
ComponentResult Schedule(NoteAllocator na, FluidScheduler::Call call) {
  if (!Allocator(na)->Owns(call.channel)) return kNoteAllocatorErr;
  Scheduler(na)->Submit(call);
  return 0;
}

// FluidSynth logs to the terminal, also from the playing threads; while the
// system runs it stays silent.
constexpr int kLogLevels = FLUID_DBG + 1;
int gStarted = 0;
fluid_log_function_t gPreviousLog[kLogLevels] = {};

// FluidSynth 2.3 offers no call for a lost audio output: its JACK driver's
// shutdown callback only logs this line (on JACK's thread, so only a count goes up).
// The log functions are FluidSynth's, one set per process: another copy of
// this layer (the offline synthesizer measuring a song beside the playing
// plug-in) that took them over passes the line on to the one it found.
void NoteLostOutput(int level, const char* message, void* data) {
  if (message && std::strstr(message, "Lost the connection to the JACK server")) FluidNoteAllocator::NoteAudioLoss();
  const fluid_log_function_t previous = gPreviousLog[FLUID_ERR];
  if (previous && previous != fluid_default_log_function) previous(level, message, data);
}

}  // namespace

OSErr InitializeQTML(int32_t /*flags*/) {
  if (gStarted++ == 0) {
    for (int level = 0; level < kLogLevels; ++level)
      gPreviousLog[level] = fluid_set_log_function(level, level == FLUID_ERR ? NoteLostOutput : nullptr, nullptr);
  }
  return 0;
}

bool QTMLOutputLost(NoteAllocator na) { return Allocator(na)->AudioLost(); }

void TerminateQTML() {
  if (gStarted == 0 || --gStarted > 0) return;
  for (int level = 0; level < kLogLevels; ++level)
    fluid_set_log_function(level, gPreviousLog[level], nullptr);
}

ComponentInstance OpenDefaultComponent(OSType componentType, OSType componentSubType) {
  const std::string soundFont = FluidNoteAllocator::FindGMSoundFont();
  if (soundFont.empty()) return nullptr;
  return OpenComponentWithSoundFont(componentType, componentSubType, soundFont);
}

ComponentInstance OpenComponentWithSoundFont(OSType componentType, OSType componentSubType,
                                             const std::string& soundFont) {
  const bool offline = componentSubType == kOfflineNoteAllocatorSubType;
  if (componentType != kNoteAllocatorComponentType || (componentSubType != 0 && !offline)) return nullptr;
  // Offline, a renderer may play several synthesizers at once: they share the
  // samples, and it runs one reverb and chorus over their sends.
  std::unique_ptr<FluidNoteAllocator> na = FluidNoteAllocator::Create(soundFont, kSampleRate, offline, offline);
  if (!na) return nullptr;
  na->SetMasterVolume(kFullMasterVolume);
  // Offline, the caller renders between calls, so each is carried out at once.
  auto scheduler = std::make_unique<FluidScheduler>(
      std::move(na), kSampleRate, offline ? FluidScheduler::Timing::kAtOnce : FluidScheduler::Timing::kStamped);
  if (!offline && !scheduler->StartAudio()) return nullptr;
  return reinterpret_cast<ComponentInstance>(scheduler.release());
}

OSErr CloseComponent(ComponentInstance instance) {
  delete Scheduler(instance);
  return 0;
}

ComponentResult NAStuffToneDescription(NoteAllocator, int32_t gmNumber, ToneDescription* tone) {
  if (!FluidNoteAllocator::IsInstrument(gmNumber)) return kNoteAllocatorErr;
  tone->instrumentNumber = BigEndianLongOf(gmNumber);
  return 0;
}

ComponentResult NANewNoteChannel(NoteAllocator na, NoteRequest* request, NoteChannel* outChannel) {
  // Polyphony is a hint: FluidSynth shares its voices among all channels.
  *outChannel = Allocator(na)->NewNoteChannel(
      NativeOf(request->tone.instrumentNumber));
  return *outChannel ? 0 : kNoteAllocatorErr;
}

ComponentResult NAResetNoteChannel(NoteAllocator na, NoteChannel channel) {
  return Schedule(na, {FluidScheduler::Call::Kind::ResetChannel, channel, 0, 0});
}

ComponentResult NAPlayNote(NoteAllocator na, NoteChannel channel, int32_t pitch, int32_t velocity) {
  return Schedule(na, {FluidScheduler::Call::Kind::PlayNote, channel, pitch, velocity});
}

ComponentResult NAPlayMIDIMessage(NoteAllocator na, NoteChannel channel, int32_t kind, int32_t data1,
                                  int32_t data2) {
  FluidScheduler::Call call{FluidScheduler::Call::Kind::MidiMessage, channel, kind, data1};
  call.c = data2;
  return Schedule(na, call);
}

ComponentResult NASendSysEx(NoteAllocator na, const unsigned char* data, int32_t len) {
  if (len < 2 || len > kShortSysExBytes || data[0] != 0xF0 || data[len - 1] != 0xF7) return kNoteAllocatorErr;
  FluidScheduler::Call call{FluidScheduler::Call::Kind::SysEx, nullptr, len, 0};
  std::memcpy(call.sysex, data, static_cast<size_t>(len));
  Scheduler(na)->Submit(call);
  return 0;
}

ComponentResult NASetMasterVolume(NoteAllocator na, int32_t volume) {
  Scheduler(na)->Submit({FluidScheduler::Call::Kind::SetMasterVolume, nullptr, volume, 0});
  return 0;
}

ComponentResult NASetSongGain(NoteAllocator na, double gainDb, bool glide) {
  Scheduler(na)->SetSongGain(gainDb, glide);
  return 0;
}

// FluidSynth renders on its audio driver's own thread: there is nothing to do
// in the host's task, nor any other task to yield to.
ComponentResult NATask(NoteAllocator) { return 0; }
void QTMLYieldCPU() {}

// No debugger console to write into, and the playing threads must not print.
void DebugStr(const unsigned char*) {}
