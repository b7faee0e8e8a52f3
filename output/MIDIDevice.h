#pragma once
// The output device: every MIDI message the engine emits goes to exactly one of
// these. The engine owns the device it is given.
#include <cstdint>

class MIDIDevice {
 public:
  virtual ~MIDIDevice() = default;
  /// Emits one complete message now: status byte first, dataLen counting every
  /// byte. The bytes belong to the caller and live for the call only.
  virtual void ProcessMessage(const void* dataPtr, int32_t dataLen) = 0;
  /// True while messages are held back undelivered; the engine then flushes.
  virtual int16_t NeedFlush() { return 0; }
  virtual void Flush() {}
  virtual void MakeDefaultConnections() {}
  /// True when program changes are slow: the engine then preallocates the
  /// programs of each new song with PreallocPart.
  virtual int16_t SlowProgChange() { return 0; }
  virtual void PreallocPart(int16_t chan, int16_t prog) { (void)chan, (void)prog; }
  /// Returns every channel to its initial state; sent right after GM System On.
  virtual void ResetAll() {}
  /// Processing time, once per pass of the engine's background task.
  virtual void Task() {}
  /// True once the output has gone for good (its server ended): nothing sent
  /// is heard any more. Asked by the background task after Task, never on the
  /// timer thread.
  virtual bool OutputLost() { return false; }
  /// The song's gain in dB on top of the volume, raising as well as lowering;
  /// with glide it is reached over a few seconds. False where the output has
  /// no such gain (it then plays at the file's own level).
  virtual bool SetSongGain(double gainDb, bool glide) {
    (void)gainDb, (void)glide;
    return false;
  }
};
