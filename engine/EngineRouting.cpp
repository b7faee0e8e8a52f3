/*
 * Carries messages from the song and from the engine itself to the device, keeping gRealSynth in
 * step with the notes and pedals sent. Song events enter at ProcessSongEvent, which hands meta
 * events to ProcessMeta; the engine's own channel messages mostly go through SendEngineMessage and
 * DirectProcessEvent. Both paths call NotifyMIDIEvent before sending. The silencing functions
 * depend on that image: they release just the notes and pedals it shows as held, so a note or
 * sustain message sent around it would be missed.
 */
#include "engine/EngineRouting.h"

#include <cstring>

#include "engine/EngineNotify.h"
#include "engine/EngineQueries.h"
#include "engine/EngineState.h"
#include "engine/IndReader.h"
#include "engine/MIDIClock.h"
#include "engine/MIDIPlayerEngine.h"
#include "engine/PlayControls.h"
#include "engine/msgbox/XMsgBox.h"
#include "midi/MidiVocabulary.h"
#include "output/MIDIDevice.h"
#include "platform/VyrError.h"
#include "song/IndSong.h"
#include "song/KaraokeRecord.h"
#include "song/TempoMap.h"

namespace {
constexpr unsigned char kGMSystemOn[6] = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
constexpr int16_t kPitchBendCentre = 0x2000;
constexpr int16_t kAllNotesOff = 123;
constexpr int16_t kResetAllControllers = 121;
constexpr unsigned char kSustain = 64;

void SendEngineMessage(unsigned char status, unsigned char d1, unsigned char d2) {
  unsigned char data[2] = {d1, d2};
  // In MIDI a new status byte replaces the running one, so the reader must not rely on the status
  // it delivered before this message.
  if (gReader) gReader->DisableRunningStatus();
  DirectProcessEvent(status, data, 2);
}
}  // namespace

void ProcessSongEvent(int16_t track, unsigned char status, int16_t running, unsigned char* data,
                      int32_t len) {
  (void)running;  // the device always gets the status byte
  if (status == 0xFF) {
    ProcessMeta(track, status, data, len);
    return;
  }
  // Runs before the image is updated, since it may alter data: the image must hold the note the
  // device really gets, or a later release would name the wrong one. A refused message reaches
  // neither.
  if (!controls::Apply(status, data, len)) return;
  NotifyMIDIEvent(status, data, len);
  MIDIPlayer_ProcessMessage(status, data, len);
}

void ProcessMeta(int16_t track, unsigned char status, unsigned char* data, int32_t len) {
  (void)track;
  VyrAssert(status == 0xFF);
  if (len < 2) return;
  const unsigned char type = data[0];
  const unsigned char length = data[1];
  const unsigned char* payload = data + 2;
  // A length byte that promises more than the event holds is treated like a
  // wrong length: the event is ignored.
  if (length > len - 2) return;
  // The tempo reader takes type and length byte along with the payload, hence data rather than
  // payload.
  if (const int32_t tempo = tempo::SetTempoValue(data, len); tempo > 0) {
    locked::SetTempo(tempo);
  } else if (type == kMetaTimeSignature && length == 4) {
    if (gClock) gClock->SetTimeSignature(GetTimeSignature(length, payload));
  } else if (IsKaraokeEvent(data, len)) {
    unsigned char msg[kKaraokeMsgLen];
    msg[0] = kKaraokeMsgKind;
    std::memcpy(msg + 1, data + kKaraokeRecordOffset, kKaraokePrmRecSize);
    // The background pass is woken only when the box took the message.
    if (gKaraokeMsgBuffer && gKaraokeMsgBuffer->PutMessage(kKaraokeMsgLen, msg))
      SignalKaraokeWork();
  }
}

void MIDIPlayer_ProcessMessage(unsigned char* dataPtr, int32_t dataLen) {
  if (gMidiDevice) gMidiDevice->ProcessMessage(dataPtr, dataLen);
}

void MIDIPlayer_ProcessMessage(unsigned char status, unsigned char* dataPtr, int32_t dataLen) {
  VyrAssert(dataLen >= 0);
  // One byte more than the longest ordinary message, for the status in front.
  unsigned char buffer[kMaxEventDataLen + 1];
  unsigned char* message = buffer;
  // The strict comparison below leaves room for the status byte: 300 data bytes need a
  // gLongMessage of at least 301. Using that buffer avoids allocating during playback.
  if (dataLen > kMaxEventDataLen) {
    // A system exclusive dump of the song: the buffer made for it when it was bound.
    VyrAssert(static_cast<std::size_t>(dataLen) < gLongMessage.size());
    message = gLongMessage.data();
  }
  message[0] = status;
  std::memcpy(message + 1, dataPtr, static_cast<std::size_t>(dataLen));
  MIDIPlayer_ProcessMessage(message, dataLen + 1);
}

void DirectProcessEvent(unsigned char status, unsigned char* data, int32_t len) {
  NotifyMIDIEvent(status, data, len);
  MIDIPlayer_ProcessMessage(status, data, len);
}

void NotifyMIDIEvent(unsigned char status, unsigned char* data, int32_t len) {
  ChanInfoRec& chan = gRealSynth.chans[status & 0x0F];
  switch (MsgFromStatus(status)) {
    case 0x9:
      VyrAssert(len == 2);
      // Velocity 0 is stored as 0, so a note-on that acts as a release also marks the note as
      // silent.
      chan.notes[data[0] & 0x7F] = static_cast<signed char>(data[1] & 0x7F);
      break;
    case 0x8:
      VyrAssert(len == 2);
      chan.notes[data[0] & 0x7F] = 0;
      break;
    case 0xC:
      VyrAssert(len == 1);
      break;
    case 0xB:
      VyrAssert(len == 2);
      if (data[0] == kSustain) chan.sustain = data[1] & 0x7F;
      // Reset All Controllers lifts the pedal too, so LiftSustain will not send a second release
      // for it.
      if (data[0] == kResetAllControllers) chan.sustain = 0;
      break;
    case 0xE:
      VyrAssert(len == 2);
      break;
    default:
      break;
  }
}

void MIDIPlayer_ChangeNote(int16_t ch, int16_t note, int16_t vel) {
  if (!ValidChan(ch) || !Valid7Bit(note) || !Valid7Bit(vel)) return;
  SendEngineMessage(static_cast<unsigned char>(0x90 | ch), note & 0x7F, vel & 0x7F);
}

void MIDIPlayer_ChangePitchBend(int16_t ch, int16_t pitch) {
  if (!ValidChan(ch)) return;
  const uint16_t value = static_cast<uint16_t>(pitch);
  // Low seven bits first, then the high seven: the centre 0x2000 goes out as 00 40.
  SendEngineMessage(static_cast<unsigned char>(0xE0 | ch), value & 0x7F, (value >> 7) & 0x7F);
}

void MIDIPlayer_ChangeController(int16_t ch, int16_t controllerID, int16_t value) {
  if (!ValidChan(ch) || !Valid7Bit(controllerID) || !Valid7Bit(value)) return;
  SendEngineMessage(static_cast<unsigned char>(0xB0 | ch), controllerID & 0x7F, value & 0x7F);
}

// Each release passes through NotifyMIDIEvent and clears its own entry, so calling this again
// sends nothing.
void ReleaseSoundingNotes(int16_t ch) {
  for (int16_t note = 0; note < 128; ++note)
    if (gRealSynth.chans[ch].notes[note] > 0) MIDIPlayer_ChangeNote(ch, note, 0);
}

void InterruptAllNotesOff(int16_t ch) {
  ReleaseSoundingNotes(ch);
  MIDIPlayer_ChangePitchBend(ch, kPitchBendCentre);
}

void InterruptAllNotesOff() {
  for (int16_t ch = 0; ch < 16; ++ch) InterruptAllNotesOff(ch);
}

void LiftSustain(unsigned char heldAt[16]) {
  for (int16_t ch = 0; ch < 16; ++ch) {
    // Read before the release is sent, because sending it sets the image's sustain to 0.
    const unsigned char held = gRealSynth.chans[ch].sustain;
    if (heldAt) heldAt[ch] = held;
    if (held != 0) MIDIPlayer_ChangeController(ch, kSustain, 0);
  }
}

void PutSustainBack(const unsigned char heldAt[16]) {
  for (int16_t ch = 0; ch < 16; ++ch)
    if (heldAt[ch] != 0) MIDIPlayer_ChangeController(ch, kSustain, heldAt[ch]);
}

void MIDIPlayer_AllNotesOff() {
  InterruptAllNotesOff();
  for (int16_t ch = 0; ch < 16; ++ch) {
    unsigned char msg[3] = {static_cast<unsigned char>(0xB0 | ch), kAllNotesOff, 0};
    // Sent past the image, which the releases above have already cleared of notes.
    MIDIPlayer_ProcessMessage(msg, 3);
  }
  // Notes held by the pedal go on sounding after their release until it lifts.
  LiftSustain(nullptr);
}

void MIDIPlayer_ResetControllers() {
  for (int16_t ch = 0; ch < 16; ++ch) MIDIPlayer_ChangeController(ch, kResetAllControllers, 0);
}

// The order matters: notes and pedals are released while the image still knows them, the volume
// follows GM System On so that the reset cannot undo it, and the image is cleared last, after the
// messages that update it.
void MIDIPlayer_ResetSynth() {
  MIDIPlayer_AllNotesOff();
  MIDIPlayer_ResetControllers();
  unsigned char gmOn[6];
  // Copied because the send function takes a pointer to non-const bytes.
  std::memcpy(gmOn, kGMSystemOn, sizeof gmOn);
  MIDIPlayer_ProcessMessage(gmOn, sizeof gmOn);
  locked::SendVolumeAfterReset();
  if (gMidiDevice) gMidiDevice->ResetAll();
  ResetSynth(&gRealSynth);
}

void FullyFlushDevice() {
  while (gMidiDevice && gMidiDevice->NeedFlush()) gMidiDevice->Flush();
}

void PresetProgramsIndSong(IndSong* song) {
  if (!song) return;
  for (int16_t t = 0; t < song->GetNumTracks(); ++t) {
    IndTrack* track = song->GetTrack(t);
    if (!track) continue;
    // Programs are numbered from 1 up to and including GetNumProgs, while tracks count from 0.
    for (int16_t p = 1; p <= track->GetNumProgs(); ++p) {
      const SProgInfo info = track->GetProg(p);
      if (gMidiDevice) gMidiDevice->PreallocPart(info.chan, info.prog);
    }
  }
  FullyFlushDevice();
}
