#include "engine/EngineNotify.h"

#include <atomic>
#include <chrono>
#include <semaphore>

#include "engine/EngineQueries.h"
#include "engine/EngineState.h"
#include "engine/MIDIPlayerEngine.h"
#include "platform/LBroadcaster.h"
#include "platform/VyrError.h"

namespace {
// The background pass's wake-up. The flag keeps the semaphore at most 1 and
// lets the producer skip the release while a wake-up is already pending.
std::counting_semaphore<1> gWork{0};
std::atomic<bool> gWorkPending{false};
}  // namespace

void SignalKaraokeWork() {
  if (!gWorkPending.exchange(true)) gWork.release();
}

bool MIDIPlayer_WaitForWork(int32_t ms) {
  if (!gWork.try_acquire_for(std::chrono::milliseconds(ms > 0 ? ms : 0))) return false;
  gWorkPending.store(false);
  return true;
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
