// The synthesizer calls of the note-channel device, carried out by
// FluidNoteAllocator; the allocator is the component instance.
#include <fluidsynth.h>

#include "plugin_qt/FluidNoteAllocator.h"
#include "plugin_qt/QTMusic.h"

namespace {

constexpr double kSampleRate = 48000;  // an audio driver may change it to its own

FluidNoteAllocator* Allocator(NoteAllocator na) { return FluidNoteAllocator::Of(na); }

// FluidSynth logs to the terminal, also from the playing threads; while the
// system runs it stays silent.
constexpr int kLogLevels = FLUID_DBG + 1;
int gStarted = 0;
fluid_log_function_t gPreviousLog[kLogLevels] = {};

}  // namespace

OSErr InitializeQTML(int32_t /*flags*/) {
  if (gStarted++ == 0)
    for (int level = 0; level < kLogLevels; ++level)
      gPreviousLog[level] = fluid_set_log_function(level, nullptr, nullptr);
  return 0;
}

void TerminateQTML() {
  if (gStarted == 0 || --gStarted > 0) return;
  for (int level = 0; level < kLogLevels; ++level)
    fluid_set_log_function(level, gPreviousLog[level], nullptr);
}

ComponentInstance OpenDefaultComponent(OSType componentType, OSType componentSubType) {
  const bool offline = componentSubType == kOfflineNoteAllocatorSubType;
  if (componentType != kNoteAllocatorComponentType || (componentSubType != 0 && !offline)) return nullptr;
  const std::string soundFont = FluidNoteAllocator::FindGMSoundFont();
  if (soundFont.empty()) return nullptr;
  std::unique_ptr<FluidNoteAllocator> na = FluidNoteAllocator::Create(soundFont, kSampleRate);
  if (!na || (!offline && !na->StartAudio())) return nullptr;
  return reinterpret_cast<ComponentInstance>(na.release());
}

OSErr CloseComponent(ComponentInstance instance) {
  delete Allocator(instance);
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
      BigEndianToNative32(request->tone.instrumentNumber.bigEndianValue));
  return *outChannel ? 0 : kNoteAllocatorErr;
}

ComponentResult NAResetNoteChannel(NoteAllocator na, NoteChannel channel) {
  return Allocator(na)->ResetNoteChannel(channel);
}

ComponentResult NAPlayNote(NoteAllocator na, NoteChannel channel, int32_t pitch, int32_t velocity) {
  return Allocator(na)->PlayNote(channel, pitch, velocity);
}

ComponentResult NASetController(NoteAllocator na, NoteChannel channel, int32_t controllerNumber,
                                int32_t controllerValue) {
  return Allocator(na)->SetController(channel, controllerNumber, controllerValue);
}

ComponentResult NASetNoteChannelBalance(NoteAllocator na, NoteChannel channel, int32_t balance) {
  return Allocator(na)->SetBalance(channel, balance);
}

ComponentResult NASetInstrumentNumberInterruptSafe(NoteAllocator na, NoteChannel channel,
                                                   int32_t instrumentNumber) {
  return Allocator(na)->SetInstrumentNumber(channel, instrumentNumber);
}

// FluidSynth renders on its audio driver's own thread: there is nothing to do
// in the host's task, nor any other task to yield to.
ComponentResult NATask(NoteAllocator) { return 0; }
void QTMLYieldCPU() {}

// No debugger console to write into, and the playing threads must not print.
void DebugStr(const unsigned char*) {}
