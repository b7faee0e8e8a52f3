#pragma once
// What happens to every message the engine handles: song messages go to the
// device after the synth image has noted them; meta events are acted on here
// and never sent; the engine's own silencing and reset sequences. Every
// function here runs with the engine lock held.
#include <cstdint>

class IndSong;

/// Routes one song message: meta events to ProcessMeta, everything else
/// through the key and mute/solo controls to the image and then the device,
/// status byte first. data may be altered.
void ProcessSongEvent(int16_t track, unsigned char status, int16_t running, unsigned char* data,
                      int32_t len);
/// Acts on Set Tempo, Time Signature and karaoke (0x70) events; others are
/// dropped, as are those three when their length byte is not the expected one.
/// Raises 'asrt' for a status other than 0xFF.
void ProcessMeta(int16_t track, unsigned char status, unsigned char* data, int32_t len);

/// Sends dataLen bytes, status included, to the device; nothing without one.
void MIDIPlayer_ProcessMessage(unsigned char* dataPtr, int32_t dataLen);
/// Sends status followed by dataLen data bytes: at most kMaxEventDataLen, or as
/// many as the bound song's longest message (gLongMessage).
void MIDIPlayer_ProcessMessage(unsigned char status, unsigned char* dataPtr, int32_t dataLen);
/// An engine-made message: the image notes it, then the device gets it.
void DirectProcessEvent(unsigned char status, unsigned char* data, int32_t len);
/// Updates the image for a message about to be sent. Raises 'asrt' for a
/// note, control change or pitch bend whose length is not 2, or a program
/// change whose length is not 1.
void NotifyMIDIEvent(unsigned char status, unsigned char* data, int32_t len);

/// Note-on 9n note vel; nothing for an invalid channel or data byte.
void MIDIPlayer_ChangeNote(int16_t ch, int16_t note, int16_t vel);
/// Pitch bend En with the low 14 bits of pitch; nothing for an invalid channel.
void MIDIPlayer_ChangePitchBend(int16_t ch, int16_t pitch);
/// Control change Bn id value; nothing for an invalid channel or data byte.
void MIDIPlayer_ChangeController(int16_t ch, int16_t controllerID, int16_t value);

/// Releases the sounding notes of ch in ascending order (note-on velocity 0,
/// as the image has them).
void ReleaseSoundingNotes(int16_t ch);
/// Releases the sounding notes of ch in ascending order, then centres its pitch bend.
void InterruptAllNotesOff(int16_t ch);
/// The same for channels 0 to 15: what pause and seek send.
void InterruptAllNotesOff();
/// Sustain off (Bn 40 00) on every channel whose pedal is down, in channel
/// order; when heldAt is given, it receives each channel's pedal value before
/// (0 for up), so that it can be put back.
void LiftSustain(unsigned char heldAt[16]);
/// Bn 40 v on every channel whose heldAt value v is not 0: the pedals as LiftSustain found them.
void PutSustainBack(const unsigned char heldAt[16]);
/// InterruptAllNotesOff(), then All Notes Off (Bn 7B 00) on every channel, then
/// LiftSustain: what stop sends.
void MIDIPlayer_AllNotesOff();
/// Reset All Controllers (Bn 79 00) on every channel.
void MIDIPlayer_ResetControllers();
/// The reset sequence: all notes off, reset controllers, GM System On (and the
/// volume when it is not full), the device's ResetAll, and the image back to
/// "nothing played".
void MIDIPlayer_ResetSynth();

namespace locked {
/// The Master Volume message, unless the volume is full (EngineVolume.cpp).
void SendVolumeAfterReset();
}  // namespace locked
/// Flushes the device until it no longer asks for it.
void FullyFlushDevice();
/// Tells the device every (channel, program) pair the song uses, then flushes it.
void PresetProgramsIndSong(IndSong* song);
