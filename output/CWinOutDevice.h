#pragma once
// The plain MIDI output: the system's MIDI port (the ALSA sequencer through
// RtMidi, else a JACK port), used when no output plug-in could be loaded.
#include <memory>
#include <string>

#include "output/MIDIDevice.h"

class JackMidiOut;
class RtMidiOut;

class CWinOutDevice : public MIDIDevice {
 public:
  /// Opens the default output: the ALSA sequencer, else a running JACK server
  /// (never started by us). The output is the first port that is not a "Through"
  /// port, else a virtual port "vyrplayer" that other programs can connect to.
  /// Throws VyrError(-1) when there is no MIDI system at all.
  CWinOutDevice();
  /// Opens the port named portName (see SamePort): on the ALSA sequencer when
  /// it has one by that name, else on a running JACK server. Throws
  /// VyrError(-1) when neither has it.
  explicit CWinOutDevice(const std::string& portName);
  /// Closes the output.
  ~CWinOutDevice() override;
  CWinOutDevice(const CWinOutDevice&) = delete;
  CWinOutDevice& operator=(const CWinOutDevice&) = delete;

  /// Sends the message at once; a message of 1 to 3 bytes and a longer one
  /// (system exclusive) alike go out whole. Nothing is sent for dataLen <= 0.
  /// Errors of the output are ignored. The bytes are copied before returning.
  /// Calls must not overlap (the engine serialises them): JACK's queue has one writer.
  void ProcessMessage(const void* dataPtr, int32_t dataLen) override;
  /// True once the JACK server the port was on has ended (the ALSA sequencer
  /// is the kernel's and does not go away).
  bool OutputLost() override;

 private:
  std::unique_ptr<RtMidiOut> mAlsaOut;
  std::unique_ptr<JackMidiOut> mJackOut;  // only when there is no ALSA sequencer
};
