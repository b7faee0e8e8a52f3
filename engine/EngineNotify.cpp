#include "engine/EngineNotify.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>

#include "engine/EngineQueries.h"
#include "engine/EngineState.h"
#include "engine/MIDIPlayerEngine.h"
#include "platform/LBroadcaster.h"
#include "platform/VyrError.h"

namespace {
// The background pass's wake-up: 1 while work waits unannounced (a karaoke
// message, a transport operation, a quit request). A futex on this word,
// because the waits must not spin (the standard semaphores spin and yield
// before they sleep, a cost paid on every pass) and the producer, on the timer
// thread, must never block: it only flips the word and, on the flip from 0,
// wakes the waiter.
std::atomic<int> gWorkPending{0};
static_assert(sizeof(std::atomic<int>) == sizeof(int), "the futex word is the atomic itself");

long Futex(int op, int value, const timespec* timeout) {
  return syscall(SYS_futex, reinterpret_cast<int*>(&gWorkPending), op, value, timeout, nullptr, 0);
}
}  // namespace

void SignalKaraokeWork() { MIDIPlayer_WakeBackground(); }

void MIDIPlayer_WakeBackground() {
  if (gWorkPending.exchange(1) == 0) Futex(FUTEX_WAKE_PRIVATE, 1, nullptr);
}

bool MIDIPlayer_NeedsPasses() {
  // A running song, or one the engine paused to flush the device: the passes
  // stop it at its end, serve the flush and follow its position.
  return gPlayerActive && (!gPlayerPaused || gPausedForFlush);
}

bool MIDIPlayer_WaitForWork(int32_t ms) {
  if (gWorkPending.exchange(0) == 1) return true;
  // Whatever starts a song signals the word after changing the state, so a
  // start that comes between this test and the wait ends the wait at once.
  if (!MIDIPlayer_NeedsPasses()) {
    Futex(FUTEX_WAIT_PRIVATE, 0, nullptr);
  } else if (ms > 0) {
    const timespec timeout{ms / 1000, long(ms % 1000) * 1'000'000};
    Futex(FUTEX_WAIT_PRIVATE, 0, &timeout);  // returns at once unless the word is still 0
  }
  return gWorkPending.exchange(0) == 1;
}

void BroadcastIfChanged(int32_t* oldValue, int32_t newValue, int32_t message) {
  if (newValue == *oldValue) return;
  *oldValue = newValue;
  locked::BroadcastMessage(message);
}

void CheckBroadcastValues() {
  int32_t pos, total;
  locked::GetPositionAndLength(&pos, &total);
  BroadcastIfChanged(&gLastBroadcastedPosition, pos, msg_PositionChanged);
  BroadcastIfChanged(&gLastBroadcastedTempo, locked::GetTempo(), msg_TempoChanged);
}

namespace locked {
void BroadcastMessage(int32_t message) {
  VyrAssert(gInternalBroadcaster != nullptr);
  QueueBroadcast(gInternalBroadcaster, message);
}
}  // namespace locked

void MIDIPlayer_AddListener(LListener* inListener) {
  RunLocked([&] {
    VyrAssert(gPlayerInitialized && gInternalBroadcaster);
    gInternalBroadcaster->AddListener(inListener);
    locked::BroadcastMessage(msg_PlayerStateChanged);
    locked::BroadcastMessage(msg_TempoChanged);
    locked::BroadcastMessage(msg_PositionChanged);
  });
}

void MIDIPlayer_AddKaraokeListener(LListener* inListener) {
  RunLocked([&] {
    VyrAssert(gPlayerInitialized && gKaraokeBroadcaster);
    gKaraokeBroadcaster->AddListener(inListener);
    QueueBroadcast(gKaraokeBroadcaster, msg_KaraokeReady);
  });
}

XMsgBox* MIDIPlayer_GetKaraokeMsgBuffer() {
  return RunLocked([] { return gKaraokeMsgBuffer; });
}

void MIDIPlayer_BroadcastMessage(int32_t inMessage, void* ioParam) {
  LBroadcaster* b = RunLocked([] { return gInternalBroadcaster; });
  VyrAssert(b != nullptr);
  b->BroadcastMessage(inMessage, ioParam);
}
