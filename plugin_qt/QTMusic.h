#pragma once
// The music synthesizer the note-channel device plays on: a note allocator that
// hands out note channels, each playing one instrument. Instruments 1 to 128
// are the General MIDI instruments, 16385 and up are drum kits. A channel
// plays MIDI messages as written (NAPlayMIDIMessage); the allocator's own
// controller scales (pitch bend, controller 32, in 8.8 fixed-point semitones)
// remain inside it. Numeric fields of the records are big-endian.
#include <cstdint>
#include <string>

#include "plugin_qt/QTByteOrder.h"
#include "platform/VyrError.h"

using OSErr = int16_t;
using OSType = int32_t;
using ComponentResult = int32_t;

struct ComponentInstanceRecord;
using ComponentInstance = ComponentInstanceRecord*;
using NoteAllocator = ComponentInstance;
struct NoteChannelRecord;
using NoteChannel = NoteChannelRecord*;

constexpr OSType kNoteAllocatorComponentType = FourCharCode('n', 'o', 't', 'a');
constexpr int32_t kControllerPitchBend = 32;
/// Channel mode controllers passed on as they are (value 0): all sound off
/// cuts the channel's notes, all notes off releases them as a note-off would.
constexpr int32_t kControllerAllSoundOff = 120;
constexpr int32_t kControllerAllNotesOff = 123;
constexpr int32_t kFirstDrumKit = 16385;
constexpr int32_t kFullMasterVolume = 16383;
/// The note allocator subtype that opens no audio output: its owner renders
/// the synthesizer itself, as fast as it likes (offline rendering), and runs
/// the reverb and chorus over the sends (FluidNoteAllocator::Create's
/// effectSendsOnly).
constexpr OSType kOfflineNoteAllocatorSubType = FourCharCode('o', 'f', 'f', 'l');
/// The result of a call refused by the synthesizer: a bad instrument number,
/// a channel that is not the allocator's, or no channel left.
constexpr ComponentResult kNoteAllocatorErr = -2000;

/// The sound of a note channel, filled by NAStuffToneDescription.
struct ToneDescription {
  BigEndianLong instrumentNumber;
};

struct NoteRequestInfo {
  uint8_t flags;
  uint8_t reserved;
  BigEndianShort polyphony;         // a hint, never a voice limit
  BigEndianFixed typicalPolyphony;  // 16.16
};

struct NoteRequest {
  NoteRequestInfo info;
  ToneDescription tone;
};

/// Starts the synthesizer system; 0 on success. Every start is matched by an end.
OSErr InitializeQTML(int32_t flags);
void TerminateQTML();
/// True once na's audio output has gone for good (its sound server ended);
/// the synthesizer plays on unheard. An allocator opened later plays on the
/// server running then.
bool QTMLOutputLost(NoteAllocator na);

/// The note allocator for kNoteAllocatorComponentType, subtype 0, ready to
/// sound; null when it cannot play (no SoundFont, no audio output). Subtype
/// kOfflineNoteAllocatorSubType: the same without an audio output.
ComponentInstance OpenDefaultComponent(OSType componentType, OSType componentSubType);
/// OpenDefaultComponent playing the SoundFont at soundFontPath; null when it
/// cannot be loaded.
ComponentInstance OpenComponentWithSoundFont(OSType componentType, OSType componentSubType,
                                             const std::string& soundFontPath);
/// Closes the allocator and every note channel it handed out.
OSErr CloseComponent(ComponentInstance instance);

/// Fills tone for instrument gmNumber; kNoteAllocatorErr for an unknown number.
ComponentResult NAStuffToneDescription(NoteAllocator na, int32_t gmNumber, ToneDescription* tone);
/// A new channel playing request's tone in *outChannel, or null when none is granted.
ComponentResult NANewNoteChannel(NoteAllocator na, NoteRequest* request, NoteChannel* outChannel);
/// Ends the channel's notes and returns its controllers to their initial
/// values; the instrument stays.
ComponentResult NAResetNoteChannel(NoteAllocator na, NoteChannel channel);
/// Starts note pitch (0 to 127) at velocity; velocity 0 ends it.
ComponentResult NAPlayNote(NoteAllocator na, NoteChannel channel, int32_t pitch, int32_t velocity);
/// Plays a MIDI channel message on the channel as written, its data bytes
/// unchanged: kind is the status's high nibble (0x8 to 0xE), data1 and data2
/// its data bytes (data2 0 for a program change or channel pressure).
/// Controllers pass with their values, bank select, the fine halves and the
/// registered and non-registered parameters included; a program change takes
/// the bank selected, or bank 0 where the SoundFont lacks it; pitch bends
/// follow the channel's bend range (registered parameter 0).
ComponentResult NAPlayMIDIMessage(NoteAllocator na, NoteChannel channel, int32_t kind, int32_t data1,
                                  int32_t data2);
/// The longest system exclusive message NASendSysEx takes, F0 and F7 included.
constexpr int32_t kShortSysExBytes = 16;
/// A whole system exclusive message (F0 to F7) of at most kShortSysExBytes:
/// the synthesizer acts on those it knows (the GM, GS and XG resets, the GS
/// drum part) and leaves the others; kNoteAllocatorErr for a longer one.
ComponentResult NASendSysEx(NoteAllocator na, const unsigned char* data, int32_t len);
/// The loudness of everything the allocator plays: the MIDI master volume,
/// 0 (silent) to kFullMasterVolume (the allocator's full level, which it has
/// from the start), in proportion to the amplitude.
ComponentResult NASetMasterVolume(NoteAllocator na, int32_t volume);
/// The song's gain in dB on top of the master volume, applied before the
/// limiter: with glide the output glides to it over a few seconds, without it
/// the next sound has it at once.
ComponentResult NASetSongGain(NoteAllocator na, double gainDb, bool glide);
/// Processing time for the allocator.
ComponentResult NATask(NoteAllocator na);
/// Lets the synthesizer system's own tasks run.
void QTMLYieldCPU();
/// Reports a developer's text (length-prefixed); never blocks, never prints.
void DebugStr(const unsigned char* text);
