#pragma once
// The engine on the real clock and timer thread, driven by a test thread that
// plays the shell's background thread: MIDIPlayer_Task, then the pause
// between passes. A karaoke listener drains the box as the karaoke engine does.
#include <cstring>
#include <mutex>
#include <vector>

#include "engine/CWinClock.h"
#include "engine/MIDIPlayerEngine.h"
#include "engine/msgbox/XMsgBox.h"
#include "platform/LBroadcaster.h"

/// Drains the karaoke box on msg_KaraokeReady and keeps every message.
struct KaraokeDrain : LListener {
  void ListenToMessage(int32_t msg, void*) override {
    if (msg != msg_KaraokeReady) return;
    XMsgBox* box = MIDIPlayer_GetKaraokeMsgBuffer();
    if (!box) return;
    while (box->HasMessage()) {
      unsigned char tmp[256];
      int32_t len = 0;
      if (box->GetMessageA(256, len, tmp)) {
        std::lock_guard lock(mLock);
        mMessages.emplace_back(tmp, tmp + len);
      }
    }
  }
  std::vector<std::vector<uint8_t>> Messages() {
    std::lock_guard lock(mLock);
    return mMessages;
  }
  std::mutex mLock;
  std::vector<std::vector<uint8_t>> mMessages;
};

/// Initialises the engine on a real clock (a CWinClock unless given one, which
/// the engine then owns); cleans up on destruction.
struct RealEngine {
  explicit RealEngine(CWinClock* realClock = new CWinClock) {
    XClock* clock = realClock;
    MIDIPlayer_Initialize(&clock);
  }
  ~RealEngine() { MIDIPlayer_CleanUp(); }
  /// Background passes until the player is no longer active; false when that
  /// did not happen within maxPasses (a hang guard, not a timing check).
  static bool RunUntilStopped(int maxPasses) {
    for (int i = 0; i < maxPasses; ++i) {
      MIDIPlayer_Task();
      if (!MIDIPlayer_Active()) return true;
      MIDIPlayer_WaitForWork(10);
    }
    return false;
  }
};
