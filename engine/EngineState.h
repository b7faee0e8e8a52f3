#pragma once
// The engine's module-level state, touched only under the engine lock (the
// transport flags are atomic besides, so that they may be read anywhere), and
// the queue that sends the broadcasts made under the lock once it is
// released. Which thread holds the lock when, and in which order it is taken
// with the others: docs/threads.md.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <type_traits>
#include <vector>

#include "engine/msgbox/PIMutex.h"
#include "engine/SynthImage.h"

class ChaseIndex;
class IndReader;
class MIDIDevice;
class IndSong;
class MIDIClock;
class MIDITimer;
class LBroadcaster;
class XMsgBox;

extern IndReader* gReader;
extern MIDIDevice* gMidiDevice;
extern IndSong* gSong;
extern MIDIClock* gClock;
extern MIDITimer* gTimer;
extern std::atomic<int16_t> gPlayerInitialized;
extern std::atomic<int16_t> gPlayerActive;
extern std::atomic<int16_t> gPlayerPaused;
extern std::atomic<int16_t> gPausedForFlush;
/// The bound song's division can be timed (false without a song).
extern bool gSongPlayable;
extern Synth gRealSynth;
/// A seek has moved the reader: the next Restart first sends the song's state there.
extern bool gChasePending;
/// What seeks in gSong replay from; made when the song is bound.
extern std::unique_ptr<ChaseIndex> gChaseIndex;
/// Room for the bound song's longest message (IndReader::MessageRoom), sized
/// when the song is bound so that the alarm never allocates: the data bytes
/// the reader delivers, and a message longer than kMaxEventDataLen with its
/// status byte in front, as the device takes it.
extern std::vector<unsigned char> gSongEventData;
extern std::vector<unsigned char> gLongMessage;
/// Each channel's sustain value when the pedal was lifted for a pause (0: up),
/// put back by the next Restart.
extern unsigned char gSustainAtPause[16];
/// The alarm raised an error: the next background pass stops the song.
extern std::atomic<bool> gAlarmFailed;
/// The installed device reported its output lost; cleared when a device is installed.
extern std::atomic<bool> gOutputLost;
/// Songs stopped by the background task because they were read to their end.
extern std::atomic<int64_t> gSongsEnded;

extern LBroadcaster* gInternalBroadcaster;
extern LBroadcaster* gKaraokeBroadcaster;
extern XMsgBox* gKaraokeMsgBuffer;
extern int32_t gLastBroadcastedPosition;
extern int32_t gLastBroadcastedTempo;

/// The engine lock (also the serialiser of gTimer's alarms).
extern PIMutex gEngineMutex;

/// Queues a broadcast to be sent when the current holder releases the engine
/// lock. Raises 'asrt' outside RunLocked (the alarm never broadcasts).
void QueueBroadcast(LBroadcaster* b, int32_t message);
/// The same for msg_ReaderError: the parameter points at a copy of err during the call.
void QueueErrorBroadcast(LBroadcaster* b, int32_t message, int16_t err);

/// The broadcasts queued by one holder of the engine lock.
class PendingBroadcasts {
 public:
  void Add(LBroadcaster* b, int32_t message, int16_t value, bool hasValue);
  /// Sends them in order; the lock must no longer be held.
  void Deliver();

 private:
  struct Entry {
    LBroadcaster* broadcaster;
    int32_t message;
    int16_t value;
    bool hasValue;
  };
  static constexpr int kMax = 16;  // the longest operation queues 6
  Entry mEntries[kMax];
  int mCount = 0;
};

/// Makes QueueBroadcast add to one holder's queue while it lives.
class PendingScope {
 public:
  explicit PendingScope(PendingBroadcasts* pending);
  ~PendingScope();
  PendingScope(const PendingScope&) = delete;
  PendingScope& operator=(const PendingScope&) = delete;
};

/// Runs f under the engine lock, then sends what it broadcast.
template <class F>
auto RunLocked(F&& f) {
  PendingBroadcasts pending;
  if constexpr (std::is_void_v<std::invoke_result_t<F>>) {
    {
      std::lock_guard lock(gEngineMutex);
      PendingScope scope(&pending);
      f();
    }
    pending.Deliver();
  } else {
    std::invoke_result_t<F> result{};
    {
      std::lock_guard lock(gEngineMutex);
      PendingScope scope(&pending);
      result = f();
    }
    pending.Deliver();
    return result;
  }
}
