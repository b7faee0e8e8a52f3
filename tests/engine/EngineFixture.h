#pragma once
// The engine on a hand-driven clock: alarms fire when the test says so, the
// device records every byte, and a listener records every broadcast while it
// calls back into the queries (which would deadlock if a listener ever ran
// under the engine lock).
#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <vector>

#include "FakeClock.h"
#include "engine/MIDIPlayerEngine.h"
#include "platform/LBroadcaster.h"
#include "support/RecordingDevice.h"

using Msg = std::vector<uint8_t>;

struct BroadcastLog : LListener {
  void ListenToMessage(int32_t msg, void* param) override {
    if (msg == msg_BroadcasterDied) return;
    // Listeners read the state back, as the karaoke engine and dialogs do.
    MIDIPlayer_GetTime();
    MIDIPlayer_Playing();
    int32_t pos, total;
    MIDIPlayer_GetPositionAndLength(&pos, &total);
    std::lock_guard lock(mLock);
    mMessages.push_back(msg);
    if (msg == msg_ReaderError) mLastError = *static_cast<int16_t*>(param);
  }
  std::vector<int32_t> Take() {
    std::lock_guard lock(mLock);
    std::vector<int32_t> out;
    out.swap(mMessages);
    return out;
  }
  std::mutex mLock;
  std::vector<int32_t> mMessages;
  int16_t mLastError = 0;
};

// ---- expected byte sequences ------------------------------------------------------
inline Msg PitchCentre(int ch) { return {uint8_t(0xE0 | ch), 0x00, 0x40}; }

/// What pausing sends: per channel, the releases of its sounding notes in
/// ascending order, then the centred pitch bend.
inline std::vector<Msg> PauseSequence(const std::map<int, std::vector<int>>& sounding = {}) {
  std::vector<Msg> out;
  for (int ch = 0; ch < 16; ++ch) {
    auto it = sounding.find(ch);
    if (it != sounding.end())
      for (int note : it->second) out.push_back({uint8_t(0x90 | ch), uint8_t(note), 0});
    out.push_back(PitchCentre(ch));
  }
  return out;
}

/// What stopping sends: the pause sequence, then All Notes Off on every channel.
inline std::vector<Msg> StopSequence(const std::map<int, std::vector<int>>& sounding = {}) {
  std::vector<Msg> out = PauseSequence(sounding);
  for (int ch = 0; ch < 16; ++ch) out.push_back({uint8_t(0xB0 | ch), 0x7B, 0x00});
  return out;
}

/// The reset sequence's messages (the device's ResetAll follows them).
inline std::vector<Msg> ResetSequence(const std::map<int, std::vector<int>>& sounding = {}) {
  std::vector<Msg> out = StopSequence(sounding);
  for (int ch = 0; ch < 16; ++ch) out.push_back({uint8_t(0xB0 | ch), 0x79, 0x00});
  out.push_back({0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7});
  return out;
}

struct EngineFixture : ::testing::Test {
  FakeClock* real = new FakeClock;  // owned by the engine once initialised
  RecordingDevice* dev = new RecordingDevice;
  BroadcastLog log;
  BroadcastLog karaokeLog;

  void SetUp() override {
    XClock* clock = real;
    MIDIPlayer_Initialize(&clock);
    ASSERT_EQ(clock, nullptr);
    MIDIPlayer_SetDevice(dev);
    MIDIPlayer_AddListener(&log);
    MIDIPlayer_AddKaraokeListener(&karaokeLog);
    MIDIPlayer_Task();  // the first pass announces position and tempo
    dev->Clear();
    log.Take();
    karaokeLog.Take();
  }
  void TearDown() override { MIDIPlayer_CleanUp(); }

  FakeTimer* Timer() { return real->mLastTimer; }
  /// Fires the alarm chain until no alarm is pending; returns how many fired.
  int RunAlarms(int limit = 100000) {
    int n = 0;
    while (n < limit && Timer()->Fire()) ++n;
    return n;
  }
};
