#include "engine/EngineTransport.h"

#include <utility>

#include "engine/EngineNotify.h"
#include "engine/EngineQueries.h"
#include "engine/EngineRouting.h"
#include "engine/EngineState.h"
#include "engine/IndReader.h"
#include "engine/MIDIClock.h"
#include "engine/MIDIPlayerEngine.h"
#include "engine/MIDITimer.h"
#include "engine/msgbox/XMsgBox.h"
#include "output/MIDIDevice.h"
#include "platform/LBroadcaster.h"
#include "platform/VyrError.h"
#include "song/IndSong.h"

namespace {
constexpr int32_t kDefaultTempo = 500000;

/// RunLocked for a transport operation: the background thread, which sleeps
/// while nothing plays, is then woken to announce the outcome (and to follow a
/// song that now runs), also when the operation raised.
template <class F>
auto RunTransport(F&& f) {
  struct WakeAfter {
    ~WakeAfter() { MIDIPlayer_WakeBackground(); }
  } wake;
  return RunLocked(std::forward<F>(f));
}

/// Pauses for the life of the scope and resumes afterwards when a song was
/// playing (paused by the user or not).
struct StTempPause {
  StTempPause() : mMustRestart(locked::Playing()) { InterruptPause(); }
  ~StTempPause() noexcept(false) {
    if (mMustRestart) locked::Restart();
  }
  int16_t mMustRestart;
};

void RemoveSongLocked() {
  InternalStopPlay();
  gSong = nullptr;
  gSongPlayable = false;
  gReader->RemoveSong();
  locked::BroadcastMessage(msg_PlayerStateChanged);
  locked::BroadcastMessage(msg_PlayerStopped);
}

void StartPlayPausedLocked() {
  if (!gSong || !gSongPlayable) return;
  if (gPlayerActive) locked::StopPlay();
  gReader->Lock();
  gReader->Reset();
  locked::SetTempo(kDefaultTempo);
  locked::SetTempo(gSong->GetTempo());
  MIDIPlayer_ResetSynth();
  gKaraokeMsgBuffer->SetEmpty();
  gPlayerActive = true;
  gPlayerPaused = true;
  gPausedForFlush = false;
  FullyFlushDevice();
  VyrAssert(gClock->GetDate() == 0 && !gClock->IsActive());
  gClock->StartPaused();
  locked::BroadcastMessage(msg_PlayerStateChanged);
}
}  // namespace

// ---- internals ------------------------------------------------------------------

void InternalStopPlay() {
  if (!gSong || !gPlayerActive) {
    VyrAssert(!gClock->IsActive());
    return;
  }
  gTimer->Cancel();
  gClock->Stop();
  MIDIPlayer_AllNotesOff();
  gReader->Unlock();
  gPlayerActive = false;
}

void InterruptPause() {
  if (!gPlayerActive || gPlayerPaused) return;
  gClock->Pause();
  gTimer->Cancel();
  InterruptAllNotesOff();
  gPlayerPaused = true;
}

void CheckStop() {
  if (gPlayerActive && !locked::Playing()) locked::StopPlay();
}

int16_t ReadAndProcessNextEvent(int32_t* nextDate) {
  if (gReader->IsSongCompleted()) return false;
  const int32_t enterDate = gReader->GetNextDate();
  unsigned char data[kMaxEventData];
  int32_t delta;
  do {
    int16_t track, running;
    int32_t date, len;
    unsigned char status;
    if (gReader->GetNextMessage(track, date, status, running, data, len))
      ProcessSongEvent(track, status, running, data, len);
    if (gReader->IsSongCompleted()) {
      *nextDate = -1;
      return false;
    }
    delta = gReader->GetNextDate() - enterDate;
  } while (delta == 0);
  *nextDate = gReader->GetNextDate();
  return true;
}

void InternalClockAlarm(MIDITimer* timer) {
  VyrAssert(timer == gTimer);
  int32_t nextDate;
  if (!ReadAndProcessNextEvent(&nextDate)) return;  // over: the next task pass stops
  if (gMidiDevice && gMidiDevice->NeedFlush()) {
    VyrAssert(gPlayerActive && !gPlayerPaused);
    gPausedForFlush = true;
    InterruptPause();  // the background pass flushes and resumes
  } else {
    gTimer->CallMeWhen(nextDate);
  }
}

namespace locked {
void StopPlay() {
  InternalStopPlay();
  BroadcastMessage(msg_PlayerStateChanged);
  BroadcastMessage(msg_PlayerStopped);
}

void Pause() {
  if (!gPlayerActive || gPlayerPaused) return;
  InterruptPause();
  BroadcastMessage(msg_PlayerStateChanged);
}

void Restart() {
  if (!gPlayerActive || !gPlayerPaused) return;
  if (!gReader->IsSongCompleted()) {
    VyrAssert(gClock->IsActive() && gClock->IsPaused());
    gPlayerPaused = false;
    gClock->Restart();
    gTimer->CallMeWhen(gReader->GetNextDate());
  }
  BroadcastMessage(msg_PlayerStateChanged);
}
}  // namespace locked

// ---- public operations -------------------------------------------------------------

void MIDIPlayer_Initialize(XClock** theRClock) {
  RunLocked([&] {
    VyrAssert(!gPlayerInitialized);
    if (!theRClock || !*theRClock) throw VyrError(kErrNilPointer);
    gKaraokeMsgBuffer = new XMsgBox(kKaraokeBoxSize);
    gReader = new IndReader;
    gReader->Reset();
    gClock = new MIDIClock(*theRClock);
    *theRClock = nullptr;
    gTimer = new MIDITimer(gClock);
    gTimer->mProc = InternalClockAlarm;
    gTimer->SetSerializer(&gEngineMutex);
    gMidiDevice = nullptr;
    gSong = nullptr;
    gSongPlayable = false;
    NewSynth(&gRealSynth);
    gPlayerInitialized = true;
    gPlayerActive = false;
    gInternalBroadcaster = new LBroadcaster;
    gKaraokeBroadcaster = new LBroadcaster;
    MIDIPlayer_ResetSynth();
    locked::BroadcastMessage(msg_PlayerStateChanged);
  });
}

void MIDIPlayer_CleanUp() {
  // The objects are taken out under the lock and deleted after it: the timer's
  // thread may be waiting for the lock with a cancelled alarm, and deleting the
  // timer joins that thread.
  MIDITimer* timer = nullptr;
  MIDIClock* clock = nullptr;
  XMsgBox* box = nullptr;
  MIDIDevice* device = nullptr;
  IndReader* reader = nullptr;
  LBroadcaster* internal = nullptr;
  LBroadcaster* karaoke = nullptr;
  RunLocked([&] {
    if (!gPlayerInitialized) return;
    locked::StopPlay();
    gPlayerInitialized = false;
    timer = gTimer;
    clock = gClock;
    box = gKaraokeMsgBuffer;
    device = gMidiDevice;
    reader = gReader;
    internal = gInternalBroadcaster;
    karaoke = gKaraokeBroadcaster;
    gTimer = nullptr;
    gClock = nullptr;
    gKaraokeMsgBuffer = nullptr;
    gMidiDevice = nullptr;
    gReader = nullptr;
    gInternalBroadcaster = nullptr;
    gKaraokeBroadcaster = nullptr;
  });
  delete timer;
  delete clock;
  delete box;
  delete device;
  delete reader;
  delete internal;
  delete karaoke;
}

void MIDIPlayer_SetDevice(MIDIDevice* device) {
  RunTransport([&] {
    VyrAssert(gPlayerInitialized);
    locked::StopPlay();
    delete gMidiDevice;
    gMidiDevice = device;
    MIDIPlayer_ResetSynth();
  });
}

int16_t MIDIPlayer_SetSong(IndSong* song) {
  return RunTransport([&]() -> int16_t {
    VyrAssert(gPlayerInitialized);
    RemoveSongLocked();
    if (!song) return 0;
    gSong = song;
    gSongPlayable = MIDIClock::IsUsableDivision(song->GetDivision());
    gReader->SetSong(song);
    gReader->Reset();
    gClock->SetTimeSignature(song->GetTimeSignature());
    gClock->SetDivision(song->GetDivision());
    if (gMidiDevice && gMidiDevice->SlowProgChange()) PresetProgramsIndSong(song);
    return gSongPlayable ? 0 : kErrUnplayableDivision;
  });
}

void MIDIPlayer_RemoveSong() {
  RunTransport([] {
    VyrAssert(gPlayerInitialized);
    RemoveSongLocked();
  });
}

void MIDIPlayer_StartPlayPaused() {
  RunTransport([] {
    VyrAssert(gPlayerInitialized);
    StartPlayPausedLocked();
  });
}

void MIDIPlayer_StartPlay() {
  RunTransport([] {
    VyrAssert(gPlayerInitialized);
    StartPlayPausedLocked();
    locked::Restart();
  });
}

void MIDIPlayer_StopPlay() {
  RunTransport([] {
    VyrAssert(gPlayerInitialized);
    locked::StopPlay();
  });
}

void MIDIPlayer_Pause() { RunTransport(locked::Pause); }

void MIDIPlayer_Restart() { RunTransport(locked::Restart); }

void MIDIPlayer_PauseButton() {
  RunTransport([] {
    if (locked::Paused())
      locked::Restart();
    else
      locked::Pause();
  });
}

int16_t MIDIPlayer_SetTime(int32_t date) {
  return RunTransport([&]() -> int16_t {
    VyrAssert(gPlayerInitialized);
    int16_t success;
    {
      StTempPause pause;
      success = gReader->SetDate(date);
      if (success) gClock->SetDate(date);
    }
    CheckBroadcastValues();
    return success;
  });
}

void MIDIPlayer_Task() {
  RunLocked([] {
    if (!gPlayerInitialized) throw VyrError(-1);
    if (gKaraokeMsgBuffer->HasMessage()) QueueBroadcast(gKaraokeBroadcaster, msg_KaraokeReady);
    if (gMidiDevice) gMidiDevice->Task();
    if (gMidiDevice && gMidiDevice->NeedFlush()) {
      const bool restartIt = gPlayerActive && (!gPlayerPaused || gPausedForFlush);
      InterruptPause();
      int16_t gotOne = false;
      while (gMidiDevice && gMidiDevice->NeedFlush()) {
        FullyFlushDevice();
        int32_t ignored;
        if (gPlayerActive) gotOne = ReadAndProcessNextEvent(&ignored);
      }
      if (gotOne && restartIt) {
        gPausedForFlush = false;
        locked::Restart();
      }
    }
    CheckStop();
    CheckBroadcastValues();
    if (const int16_t err = gReader->GetReadError())
      QueueErrorBroadcast(gInternalBroadcaster, msg_ReaderError, err);
  });
}
