#pragma once
// The plug-in's output device: plays the player's MIDI stream on the note
// channels of the music synthesizer, one channel per MIDI channel.
#include <cstdint>

#include "midi/MidiVocabulary.h"
#include "plugin_qt/PluginDeviceBase.h"
#include "plugin_qt/QTMusic.h"

/// The parameter last selected with controllers 98 to 101.
struct SelectedPrmRec {
  uint8_t registered;  // true after 100/101, false after 98/99
  SValue14 number;
};

struct SChanPrm {
  int16_t pitchBendSensitivity;  // semitones; 2 after a reset
  SelectedPrmRec selectedParam;
};

class NewQTDevice : public PluginDeviceBase {
 public:
  static constexpr int kChannelCount = 16;

  /// Starts the synthesizer system, opens the note allocator (of subtype
  /// allocatorSubType) and a note channel per MIDI channel (drum kit 16385 on
  /// channel 9, instrument 1 elsewhere), then resets. hInstance is not used.
  /// soundFontPath, when given, is the SoundFont the synthesizer plays instead
  /// of its own choice. Throws VyrError: the start's own error, or
  /// kErrNilPointer without allocator or channel; nothing stays open then.
  explicit NewQTDevice(void* hInstance, OSType allocatorSubType = 0, const char* soundFontPath = nullptr);
  /// Closes the allocator (with its channels) and ends the synthesizer system.
  ~NewQTDevice() override;
  NewQTDevice(const NewQTDevice&) = delete;
  NewQTDevice& operator=(const NewQTDevice&) = delete;

  /// Plays one message, taken as long as its status byte says: notes, pitch
  /// bend, controllers and program changes, and the universal Master Volume
  /// (F0 7F dd 04 01 ll mm F7); pressure and other system messages are
  /// ignored, and so is a message shorter than its status needs. A first byte
  /// without the status bit is reported with DebugStr. Throws kErrAssert for a
  /// program number above 127.
  void ProcessMessage(const void* dataPtr, int32_t dataLen) override;
  bool NeedFlush() override { return false; }
  /// Resets every note channel and its parameters (pitch-bend range 2, no
  /// parameter selected); the instruments stay.
  void ResetAll() override;
  /// Gives the allocator and the synthesizer system time.
  void Task() override;

  /// The note allocator the device plays on.
  NoteAllocator Allocator() const { return mNA; }

 protected:
  void HandleCtrlMsg(int16_t ch, int32_t controllerID, int32_t midiValue);
  void HandlePitchBendMsg(int16_t ch, unsigned char b0, unsigned char b1);
  /// A whole system exclusive message, F0 first: the master volume is acted on.
  void HandleSysEx(const unsigned char* data, int32_t len);

 private:
  void Close();
  static void ResetChanPrm(SChanPrm& prm);

  NoteChannel mChannels[kChannelCount] = {};
  SChanPrm mChanPrms[kChannelCount] = {};
  NoteAllocator mNA = nullptr;
};

/// A note channel of na for instrument prog, or null when none is granted.
NoteChannel CreateNoteChannel(NoteAllocator na, int32_t prog);
/// The synthesizer's instrument for General MIDI program prog (0..127) on chan
/// (0..15): a drum kit from 16385 on channel 9, prog + 1 elsewhere. Throws
/// kErrAssert outside those ranges.
int32_t GMToQTMProgNum(int16_t chan, int16_t prog);
/// A MIDI controller value in the synthesizer's scale for controller id.
int32_t MidiToQTControllerValue(int16_t id, int32_t midiValue);
