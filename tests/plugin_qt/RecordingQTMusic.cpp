/*
 * Answers the synthesizer calls without making a sound: a call logs its name, channel index and
 * numbers to one list, then reports success or the failure a test has set through Inject().
 * QTMLOutputLost alone leaves no record. The log, the faults and the count of channels given are
 * shared by the whole process and not locked, so a test calls Reset() before it starts and makes
 * its calls from one thread at a time.
 */
#include "RecordingQTMusic.h"

#include <algorithm>
#include <cmath>
#include <ostream>

#include "plugin_qt/NewQTDevice.h"

struct ComponentInstanceRecord {};
struct NoteChannelRecord {
  int index;
};

namespace {

ComponentInstanceRecord gAllocator;
// Static storage keeps a NoteChannel pointer valid for the whole run. After Reset() the same
// records are handed out again from the first.
NoteChannelRecord gChannels[NewQTDevice::kChannelCount];
int gChannelsGiven = 0;

int IndexOf(NoteChannel channel) { return channel ? channel->index : -1; }

void Record(std::string name, NoteChannel channel, std::vector<int32_t> args = {}) {
  recording::Calls().push_back({std::move(name), IndexOf(channel), std::move(args)});
}

}  // namespace

namespace recording {

// Built on first use, so a call recorded while other static objects are being set up still finds
// the list ready.
std::vector<Call>& Calls() {
  static std::vector<Call> calls;
  return calls;
}

Faults& Inject() {
  static Faults faults;
  return faults;
}

void Reset() {
  Calls().clear();
  Inject() = Faults{};
  gChannelsGiven = 0;
}

std::vector<Call> CallsNamed(const std::string& name) {
  std::vector<Call> found;
  for (const Call& call : Calls())
    if (call.name == name) found.push_back(call);
  return found;
}

// GoogleTest finds this by argument lookup and prints failed comparisons with it, for example
// NAPlayNote(ch 2, 60, 100).
void PrintTo(const Call& call, std::ostream* os) {
  *os << call.name << "(ch " << call.channel;
  for (int32_t arg : call.args) *os << ", " << arg;
  *os << ")";
}

}  // namespace recording

OSErr InitializeQTML(int32_t flags) {
  Record("InitializeQTML", nullptr, {flags});
  return recording::Inject().initError;
}

void TerminateQTML() { Record("TerminateQTML", nullptr); }

bool QTMLOutputLost(NoteAllocator) { return false; }

ComponentInstance OpenDefaultComponent(OSType componentType, OSType componentSubType) {
  Record("OpenDefaultComponent", nullptr, {componentType, componentSubType});
  return recording::Inject().noAllocator ? nullptr : &gAllocator;
}

ComponentInstance OpenComponentWithSoundFont(OSType componentType, OSType componentSubType, const std::string&) {
  Record("OpenComponentWithSoundFont", nullptr, {componentType, componentSubType});
  return recording::Inject().noAllocator ? nullptr : &gAllocator;
}

OSErr CloseComponent(ComponentInstance) {
  Record("CloseComponent", nullptr);
  return 0;
}

ComponentResult NAStuffToneDescription(NoteAllocator, int32_t gmNumber, ToneDescription* tone) {
  Record("NAStuffToneDescription", nullptr, {gmNumber});
  // Stored big-endian because NANewNoteChannel reads it back through NativeOf.
  tone->instrumentNumber = BigEndianLongOf(gmNumber);
  return 0;
}

// Records the request as the synthesizer reads it: instrument, polyphony,
// typical polyphony, flags and reserved byte.
ComponentResult NANewNoteChannel(NoteAllocator, NoteRequest* request, NoteChannel* outChannel) {
  *outChannel = nullptr;
  // The smaller of the two limits keeps the index inside gChannels, whatever a test grants. With
  // channelsGranted = 3 the calls get 0, 1 and 2; the fourth gets null, is logged as channel -1
  // and returns -1.
  if (gChannelsGiven < std::min(recording::Inject().channelsGranted, NewQTDevice::kChannelCount)) {
    gChannels[gChannelsGiven].index = gChannelsGiven;
    *outChannel = &gChannels[gChannelsGiven++];
  }
  Record("NANewNoteChannel", *outChannel,
         {NativeOf(request->tone.instrumentNumber), NativeOf(request->info.polyphony),
          NativeOf(request->info.typicalPolyphony), request->info.flags,
          request->info.reserved});
  return *outChannel ? 0 : -1;
}

ComponentResult NAResetNoteChannel(NoteAllocator, NoteChannel channel) {
  Record("NAResetNoteChannel", channel);
  return 0;
}

ComponentResult NAPlayNote(NoteAllocator, NoteChannel channel, int32_t pitch, int32_t velocity) {
  Record("NAPlayNote", channel, {pitch, velocity});
  return 0;
}

ComponentResult NAPlayMIDIMessage(NoteAllocator, NoteChannel channel, int32_t kind, int32_t data1,
                                  int32_t data2) {
  Record("NAPlayMIDIMessage", channel, {kind, data1, data2});
  return 0;
}

ComponentResult NASendSysEx(NoteAllocator, const unsigned char* data, int32_t len) {
  Record("NASendSysEx", nullptr, std::vector<int32_t>(data, data + len));
  return 0;
}

ComponentResult NASetMasterVolume(NoteAllocator, int32_t volume) {
  Record("NASetMasterVolume", nullptr, {volume});
  return 0;
}

ComponentResult NASetSongGain(NoteAllocator, double gainDb, bool glide) {
  // The log holds whole numbers, so the gain is kept in hundredths of a dB: -6.5 becomes -650.
  Record("NASetSongGain", nullptr, {static_cast<int32_t>(std::lround(gainDb * 100)), glide ? 1 : 0});
  return 0;
}

ComponentResult NATask(NoteAllocator) {
  Record("NATask", nullptr);
  return 0;
}

void QTMLYieldCPU() { Record("QTMLYieldCPU", nullptr); }

void DebugStr(const unsigned char* text) {
  // The first byte is the length and the text follows it. The text becomes part of the name, so
  // CallsNamed must be given "DebugStr:" with the whole text.
  Record("DebugStr:" + std::string(reinterpret_cast<const char*>(text) + 1, text[0]), nullptr);
}
