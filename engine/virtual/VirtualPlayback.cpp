#include "engine/virtual/VirtualPlayback.h"

#include "engine/MIDIPlayerEngine.h"
#include "engine/msgbox/XMsgBox.h"
#include "engine/virtual/VirtualClock.h"
#include "output/MIDIDevice.h"

namespace {
// Hands every message to the sink, stamped with the virtual time.
class SinkDevice : public MIDIDevice {
 public:
  SinkDevice(const VirtualClock& clock, TimedMessageSink& sink) : mClock(clock), mSink(sink) {}
  void ProcessMessage(const void* dataPtr, int32_t dataLen) override {
    if (mRecording) mSink.Message(mClock.NowUs() - mPlayUs, static_cast<const uint8_t*>(dataPtr), dataLen);
  }
  void StartRecording() {
    mRecording = true;
    mPlayUs = mClock.NowUs();
  }

 private:
  const VirtualClock& mClock;
  TimedMessageSink& mSink;
  bool mRecording = false;
  int64_t mPlayUs = 0;
};

struct EngineSession {
  explicit EngineSession(XClock* clock) { MIDIPlayer_Initialize(&clock); }
  ~EngineSession() {
    MIDIPlayer_SetSong(nullptr);
    MIDIPlayer_CleanUp();
  }
};
}  // namespace

int64_t PlayOnVirtualClock(IndSong* song, TimedMessageSink& sink, const PlaybackControls& controls) {
  auto* clock = new VirtualClock;  // the engine owns it from here on
  EngineSession session(clock);
  auto* device = new SinkDevice(*clock, sink);
  MIDIPlayer_SetDevice(device);
  if (MIDIPlayer_SetSong(song) != 0) return 0;
  MIDIPlayer_SetKey(controls.key);
  MIDIPlayer_SetTempoScale(controls.tempoPercent);
  MIDIPlayer_SetVolume(controls.volumePercent);
  const int64_t playUs = clock->NowUs();
  device->StartRecording();
  MIDIPlayer_StartPlay();
  while (clock->FireNext()) {
    // Nobody shows lyrics here: keep the karaoke box from filling up.
    MIDIPlayer_GetKaraokeMsgBuffer()->SetEmpty();
  }
  const int64_t endUs = clock->NowUs() - playUs;
  MIDIPlayer_Task();  // the pass that finds the song over and stops it
  return endUs;
}
