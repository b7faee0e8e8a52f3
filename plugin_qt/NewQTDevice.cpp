#include "plugin_qt/NewQTDevice.h"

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

int32_t MidiToQTControllerValue(int16_t id, int32_t midiValue) {
  switch (id) {
    case 10:  // pan
      return 256 + 2 * midiValue;
    case 8:  // balance
      return 2 * midiValue - 128;
    default:
      return midiValue * 0x7FFF / 127;
  }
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
      mChanPrms[ch] = SChanPrm{};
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

void NewQTDevice::ResetChanPrm(SChanPrm& prm) {
  prm = SChanPrm{};
  prm.pitchBendSensitivity = 2;
  prm.selectedParam.number = SValue14{127, 127};  // the null parameter
  prm.selectedParam.registered = false;
}

void NewQTDevice::ResetAll() {
  for (int ch = 0; ch < kChannelCount; ++ch) {
    NAResetNoteChannel(mNA, mChannels[ch]);
    ResetChanPrm(mChanPrms[ch]);
  }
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
      NAPlayNote(mNA, channel, data[1], 0);  // the release velocity is dropped
      break;
    case 0xE:
      HandlePitchBendMsg(ch, data[1], data[2]);
      break;
    case 0xB:
      HandleCtrlMsg(ch, data[1], data[2]);
      break;
    case 0xC:
      NASetInstrumentNumberInterruptSafe(mNA, channel, GMToQTMProgNum(ch, data[1]));
      break;
    default:  // key and channel pressure
      break;
  }
}

void NewQTDevice::HandleSysEx(const unsigned char* data, int32_t len) {
  // The universal real-time Master Volume, F0 7F <device> 04 01 <lsb> <msb> F7,
  // for any device number: the player's volume comes this way, the one way in
  // that the plug-in's interface has. Every other system exclusive is ignored.
  if (len < 8 || data[1] != 0x7F || data[3] != 0x04 || data[4] != 0x01 || data[7] != 0xF7) return;
  if ((data[2] | data[5] | data[6]) & 0x80) return;
  NASetMasterVolume(mNA, Get14BitValue(data[5], data[6]));
}

void NewQTDevice::HandlePitchBendMsg(int16_t ch, unsigned char b0, unsigned char b1) {
  VyrAssert(ch >= 0 && ch < kChannelCount);
  const int32_t value = Get14BitValue(b0, b1);
  // 8.8 fixed-point semitones, so that a full bend reaches the sensitivity.
  const int32_t qtValue = (value - 8192) * mChanPrms[ch].pitchBendSensitivity / 32;
  NASetController(mNA, mChannels[ch], kControllerPitchBend, qtValue);
}

void NewQTDevice::HandleCtrlMsg(int16_t ch, int32_t controllerID, int32_t midiValue) {
  VyrAssert(ch >= 0 && ch < kChannelCount);
  SChanPrm& prm = mChanPrms[ch];
  SelectedPrmRec& selected = prm.selectedParam;
  const auto value7 = static_cast<uint8_t>(midiValue & 0x7F);
  NoteChannel channel = mChannels[ch];

  if (controllerID == 101 || controllerID == 100) {
    (controllerID == 101 ? selected.number.msb : selected.number.lsb) = value7;
    selected.registered = true;
  } else if (controllerID == 99 || controllerID == 98) {
    (controllerID == 99 ? selected.number.msb : selected.number.lsb) = value7;
    selected.registered = false;
  } else if (controllerID == 6) {
    // Registered parameter 0 is the pitch-bend range; it stays with us.
    if (selected.registered && selected.number.msb == 0 && selected.number.lsb == 0)
      prm.pitchBendSensitivity = value7;
  } else if (controllerID == 38) {
    // data entry, least significant: nothing uses it
  } else if (controllerID == 8) {
    NASetNoteChannelBalance(mNA, channel, MidiToQTControllerValue(8, midiValue));
  } else if (controllerID >= 0 && controllerID <= 31) {
    NASetController(mNA, channel, controllerID,
                    MidiToQTControllerValue(static_cast<int16_t>(controllerID), midiValue));
  } else if (controllerID >= 64 && controllerID <= 69) {
    // The pedals and switches: on from 64 up, as MIDI has it. Sustain off
    // releases the notes the pedal held.
    NASetController(mNA, channel, controllerID, midiValue >= 64 ? 1 : 0);
  } else if (controllerID >= 70 && controllerID <= 95) {
    // Sound controllers, portamento control and effect depths are values: a
    // song that asks for a little reverb gets a little.
    NASetController(mNA, channel, controllerID,
                    MidiToQTControllerValue(static_cast<int16_t>(controllerID), midiValue));
  } else if (controllerID == kControllerAllSoundOff || controllerID == kControllerAllNotesOff) {
    // Stop and pause end with these: every note of the channel is released.
    NASetController(mNA, channel, controllerID, 0);
  }
  // 32 to 63 and the rest of 96 to 127 are ignored.
}
