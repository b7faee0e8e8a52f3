#include "plugin_qt/NewQTDevice.h"

#include "midi/MidiVocabulary.h"

namespace {

constexpr int kDrumChannel = 9;
constexpr unsigned char kMerde[] = {5, 'M', 'e', 'r', 'd', 'e'};

// Bytes a channel message needs, status included, by kind 0x8..0xE.
int32_t MessageLength(unsigned char kind) { return (kind == 0xC || kind == 0xD) ? 2 : 3; }

}  // namespace

NoteChannel CreateNoteChannel(NoteAllocator na, int32_t prog) {
  NoteRequest request{};
  NAStuffToneDescription(na, prog, &request.tone);
  request.info.flags = 0;
  request.info.reserved = 0;
  request.info.polyphony = BigEndianShortOf(2);
  request.info.typicalPolyphony = BigEndianFixedOf(0x10000);
  NoteChannel channel = nullptr;
  NANewNoteChannel(na, &request, &channel);  // the channel, not the result, tells
  return channel;
}

int32_t GMToQTMProgNum(int16_t chan, int16_t prog) {
  VyrAssert(chan >= 0 && chan < NewQTDevice::kChannelCount && prog >= 0 && prog <= 127);
  return chan == kDrumChannel ? prog + kFirstDrumKit : prog + 1;
}

NewQTDevice::NewQTDevice(void* /*hInstance*/, OSType allocatorSubType, const char* soundFontPath) {
  const OSErr err = InitializeQTML(0);
  if (err != 0) throw VyrError(err);
  try {
    mNA = soundFontPath ? OpenComponentWithSoundFont(kNoteAllocatorComponentType, allocatorSubType, soundFontPath)
                        : OpenDefaultComponent(kNoteAllocatorComponentType, allocatorSubType);
    if (!mNA) throw VyrError(kErrNilPointer);
    for (int16_t ch = 0; ch < kChannelCount; ++ch) {
      mChannels[ch] = CreateNoteChannel(mNA, GMToQTMProgNum(ch, 0));
      if (!mChannels[ch]) throw VyrError(kErrNilPointer);
    }
  } catch (...) {
    // A half-made device must not keep the synthesizer (and its audio) open.
    Close();
    throw;
  }
  ResetAll();
}

NewQTDevice::~NewQTDevice() { Close(); }

void NewQTDevice::Close() {
  if (mNA) {
    CloseComponent(mNA);
    mNA = nullptr;
  }
  TerminateQTML();
}

void NewQTDevice::ResetAll() {
  for (int ch = 0; ch < kChannelCount; ++ch) NAResetNoteChannel(mNA, mChannels[ch]);
}

void NewQTDevice::Task() {
  NATask(mNA);
  QTMLYieldCPU();
}

void NewQTDevice::ProcessMessage(const void* dataPtr, int32_t dataLen) {
  if (dataLen < 1) return;
  const auto* data = static_cast<const unsigned char*>(dataPtr);
  const unsigned char status = data[0];
  if (!(status & 0x80)) DebugStr(kMerde);  // then taken as a status all the same

  const unsigned char kind = status >> 4;
  if (status == 0xF0) {
    HandleSysEx(data, dataLen);
    return;
  }
  if (kind < 0x8 || kind >= 0xF) return;  // other system messages and non-status bytes
  if (dataLen < MessageLength(kind)) return;
  const auto ch = static_cast<int16_t>(status & 0x0F);
  NoteChannel channel = mChannels[ch];

  switch (kind) {
    case 0x9:
      NAPlayNote(mNA, channel, data[1], data[2]);
      break;
    case 0x8:
      NAPlayNote(mNA, channel, data[1], 0);  // FluidSynth has no release velocity
      break;
    case 0xC:
      VyrAssert(data[1] <= 127);
      [[fallthrough]];
    default:  // as written: pressure, controllers, program changes, pitch bend
      NAPlayMIDIMessage(mNA, channel, kind, data[1], MessageLength(kind) == 3 ? data[2] : 0);
      break;
  }
}

void NewQTDevice::HandleSysEx(const unsigned char* data, int32_t len) {
  // The universal real-time Master Volume, F0 7F <device> 04 01 <lsb> <msb> F7,
  // for any device number: the player's volume comes this way, the one way in
  // that the plug-in's interface has; it sets the allocator's level, which
  // the synthesizer's own resets leave alone.
  if (len >= 8 && data[1] == 0x7F && data[3] == 0x04 && data[4] == 0x01 && data[7] == 0xF7) {
    if ((data[2] | data[5] | data[6]) & 0x80) return;
    NASetMasterVolume(mNA, Get14BitValue(data[5], data[6]));
    return;
  }
  // The resets and the drum part the synthesizer knows are short; a bulk dump is left alone.
  if (len <= kShortSysExBytes) NASendSysEx(mNA, data, len);
}
