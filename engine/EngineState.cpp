/*
 * Defines the engine's shared variables and the queue that holds back broadcasts made under the
 * engine lock. RunLocked opens a PendingScope on its own queue, QueueBroadcast and
 * QueueErrorBroadcast add to it through gPending, and Deliver sends the entries after the lock is
 * released. Listeners therefore run without the lock held by that operation.
 */
#include "engine/EngineState.h"

#include "engine/ChaseIndex.h"
#include "platform/LBroadcaster.h"
#include "platform/VyrError.h"
#include "song/SongLimits.h"

IndReader* gReader = nullptr;
MIDIDevice* gMidiDevice = nullptr;
IndSong* gSong = nullptr;
MIDIClock* gClock = nullptr;
MIDITimer* gTimer = nullptr;
std::atomic<int16_t> gPlayerInitialized{false};
std::atomic<int16_t> gPlayerActive{false};
std::atomic<int16_t> gPlayerPaused{false};
std::atomic<int16_t> gPausedForFlush{false};
bool gSongPlayable = false;
Synth gRealSynth;
bool gChasePending = false;
std::unique_ptr<ChaseIndex> gChaseIndex;
std::vector<unsigned char> gSongEventData(kMaxEventDataLen);
// Empty until a song with a message longer than kMaxEventDataLen is bound.
std::vector<unsigned char> gLongMessage;
unsigned char gSustainAtPause[16] = {};
std::atomic<bool> gAlarmFailed{false};
std::atomic<bool> gOutputLost{false};
std::atomic<int64_t> gSongsEnded{0};

LBroadcaster* gInternalBroadcaster = nullptr;
LBroadcaster* gKaraokeBroadcaster = nullptr;
XMsgBox* gKaraokeMsgBuffer = nullptr;
// With -1 here, the first CheckBroadcastValues announces any other position or tempo.
int32_t gLastBroadcastedPosition = -1;
int32_t gLastBroadcastedTempo = -1;

PIMutex gEngineMutex;

namespace {
// The queue of the thread that holds the engine lock; nil when nobody holds
// it through RunLocked (the alarm holds it directly and must not broadcast).
PendingBroadcasts* gPending = nullptr;
}  // namespace

void PendingBroadcasts::Add(LBroadcaster* b, int32_t message, int16_t value, bool hasValue) {
  VyrAssert(mCount < kMax);
  mEntries[mCount++] = {b, message, value, hasValue};
}

void PendingBroadcasts::Deliver() {
  for (int i = 0; i < mCount; ++i) {
    Entry& e = mEntries[i];
    // The parameter points into this queue, so a listener must not keep it after the call.
    e.broadcaster->BroadcastMessage(e.message, e.hasValue ? &e.value : nullptr);
  }
  mCount = 0;
}

PendingScope::PendingScope(PendingBroadcasts* pending) { gPending = pending; }

// Clears the pointer rather than restoring an earlier one, so scopes must not nest.
PendingScope::~PendingScope() { gPending = nullptr; }

void QueueBroadcast(LBroadcaster* b, int32_t message) {
  VyrAssert(gPending != nullptr && b != nullptr);
  gPending->Add(b, message, 0, false);
}

void QueueErrorBroadcast(LBroadcaster* b, int32_t message, int16_t err) {
  VyrAssert(gPending != nullptr && b != nullptr);
  gPending->Add(b, message, err, true);
}
