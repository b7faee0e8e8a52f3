#pragma once
// The plug-in's output device: plays the player's MIDI stream on the note
// channels of the music synthesizer, one channel per MIDI channel.
#include <cstdint>

#include "plugin_qt/PluginDeviceBase.h"
#include "plugin_qt/QTMusic.h"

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

  /// Plays one message, taken as long as its status byte says: every channel
  /// message as written (NAPlayNote for notes, NAPlayMIDIMessage for the
  /// rest), the universal Master Volume (F0 7F dd 04 01 ll mm F7) as the
  /// allocator's, and any other system exclusive short enough for
  /// NASendSysEx; other system messages are ignored, and so is a message
  /// shorter than its status needs. A first byte without the status bit is
  /// reported with DebugStr. Throws kErrAssert for a program number above 127.
  void ProcessMessage(const void* dataPtr, int32_t dataLen) override;
  bool NeedFlush() override { return false; }
  /// Resets every note channel (its controllers, pitch-bend range 2, no
  /// parameter selected); the instruments stay.
  void ResetAll() override;
  /// Gives the allocator and the synthesizer system time.
  void Task() override;

  /// The note allocator the device plays on.
  NoteAllocator Allocator() const { return mNA; }

 protected:
  /// A whole system exclusive message, F0 first: the master volume is the
  /// allocator's, a short other one goes to the synthesizer.
  void HandleSysEx(const unsigned char* data, int32_t len);

 private:
  void Close();

  NoteChannel mChannels[kChannelCount] = {};
  NoteAllocator mNA = nullptr;
};

/// A note channel of na for instrument prog, or null when none is granted.
NoteChannel CreateNoteChannel(NoteAllocator na, int32_t prog);
/// The synthesizer's instrument for General MIDI program prog (0..127) on chan
/// (0..15): a drum kit from 16385 on channel 9, prog + 1 elsewhere. Throws
/// kErrAssert outside those ranges.
int32_t GMToQTMProgNum(int16_t chan, int16_t prog);
