#include "engine/EngineTransport.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <iterator>
#include <memory>
#include <utility>

#include "engine/EngineNotify.h"
#include "engine/EngineQueries.h"
#include "engine/EngineRouting.h"
#include "engine/EngineState.h"
#include "engine/IndReader.h"
#include "engine/MIDIClock.h"
#include "engine/MIDIPlayerEngine.h"
#include "engine/MIDITimer.h"
#include "engine/PlayControls.h"
#include "engine/PreparedSong.h"
#include "engine/ChaseIndex.h"
#include "engine/SeekChase.h"
#include "engine/msgbox/XMsgBox.h"
#include "output/MIDIDevice.h"
#include "platform/LBroadcaster.h"
#include "platform/VyrError.h"
#include "song/IndSong.h"
#include "song/TempoMap.h"

namespace {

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
/// running (or paused by the engine for a flush): a song the user paused stays
/// paused, to go on from where it now is at Continue.
struct StTempPause {
  StTempPause() : mMustRestart(locked::Playing() && !locked::Paused()) { InterruptPause(); }
  // A failed restart is raised, except while another error unwinds through
  // here: that one is passed on, and raising a second would terminate.
  ~StTempPause() noexcept(false) {
    if (!mMustRestart) return;
    if (std::uncaught_exceptions() == mUncaught) {
      locked::Restart();
      return;
    }
    try {
      locked::Restart();
    } catch (...) {
    }
  }
  int16_t mMustRestart;
  int mUncaught = std::uncaught_exceptions();
};

void RemoveSongLocked() {
  InternalStopPlay();
  gSong = nullptr;
  gSongPlayable = false;
  gChaseIndex.reset();
  gReader->RemoveSong();
  locked::BroadcastMessage(msg_PlayerStateChanged);
  locked::BroadcastMessage(msg_PlayerStopped);
}

/// Puts the jump to date in the karaoke box, emptied first: the messages it
/// held were sung before the move.
void PutKaraokeJump(int32_t date) {
  gKaraokeMsgBuffer->SetEmpty();
  unsigned char msg[kKaraokeJumpLen] = {kKaraokeJumpKind};
  std::memcpy(msg + 1, &date, sizeof date);
  gKaraokeMsgBuffer->PutMessage(kKaraokeJumpLen, msg);
}

void StartPlayPausedLocked() {
  if (!gSong || !gSongPlayable) return;
  // The stop's own broadcasts come after this start: the karaoke listener
  // would find the song active and keep what it showed.
  const bool startOver = gPlayerActive;
  if (gPlayerActive) locked::StopPlay();
  gReader->Lock();
  gReader->Reset();
  // The opening plays at the default tempo until the song's first Set Tempo.
  locked::SetTempo(kDefaultTempo);
  MIDIPlayer_ResetSynth();
  gChasePending = false;
  std::fill(std::begin(gSustainAtPause), std::end(gSustainAtPause), 0);
  gKaraokeMsgBuffer->SetEmpty();
  if (startOver) PutKaraokeJump(0);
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
  gChasePending = false;
}

void InterruptPause() {
  if (!gPlayerActive || gPlayerPaused) return;
  gClock->Pause();
  gTimer->Cancel();
  InterruptAllNotesOff();
  LiftSustain(gSustainAtPause);
  gPlayerPaused = true;
}

void CheckStop() {
  if (gPlayerActive && !locked::Playing()) {
    locked::StopPlay();
    ++gSongsEnded;
  }
}

int16_t ReadAndProcessNextEvent(int32_t* nextDate) {
  if (gReader->IsSongCompleted()) return false;
  const int32_t enterDate = gReader->GetNextDate();
  unsigned char* data = gSongEventData.data();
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

namespace {
void PlayDueEvents(MIDITimer* timer) {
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

/// After a pause, the pedals as they were; after a seek, the song's state at
/// the new date instead.
void RestoreSynthState() {
  if (gChasePending && gChaseIndex) {
    ChaseSongState(*gChaseIndex, *gReader);
  } else {
    PutSustainBack(gSustainAtPause);
  }
  gChasePending = false;
  std::fill(std::begin(gSustainAtPause), std::end(gSustainAtPause), 0);
}
}  // namespace

void InternalClockAlarm(MIDITimer* timer) {
  try {
    PlayDueEvents(timer);
  } catch (...) {
    // The song goes silent at once; the next background pass stops it, with
    // its broadcasts. The timer thread reports the error.
    gAlarmFailed = true;
    try {
      InterruptPause();
    } catch (...) {
    }
    throw;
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
    RestoreSynthState();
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
    gChaseIndex.reset();
    NewSynth(&gRealSynth);
    gAlarmFailed = false;
    controls::Reset();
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
    gOutputLost = false;
    MIDIPlayer_ResetSynth();
  });
}

int16_t MIDIPlayer_SetSong(IndSong* song) { return MIDIPlayer_SetSong(song, nullptr); }

int16_t MIDIPlayer_SetSong(IndSong* song, std::unique_ptr<ChaseIndex> index) {
  // Made before the lock is taken: on a song of millions of events it is the
  // longest step, and the song is only read.
  if (!song)
    index.reset();
  else if (!index)
    index = std::make_unique<ChaseIndex>(*song);
  return RunTransport([&]() -> int16_t {
    VyrAssert(gPlayerInitialized);
    RemoveSongLocked();
    locked::ResetPlayControls();  // key, tempo and channels belong to one song
    if (!song) return 0;
    gChaseIndex = std::move(index);
    gSong = song;
    gSongPlayable = MIDIClock::IsUsableDivision(song->GetDivision());
    gReader->SetSong(song);
    const auto room = static_cast<std::size_t>(gReader->MessageRoom());
    gSongEventData.resize(room);
    gLongMessage.resize(room > kMaxEventDataLen ? room + 1 : 0);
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
      if (success) {
        gClock->SetDate(date);
        gChasePending = true;
        // A stopped song starts from 0 whatever its reader says.
        if (gPlayerActive) PutKaraokeJump(date);
      }
    }
    CheckBroadcastValues();
    return success;
  });
}

void MIDIPlayer_Task() {
  RunLocked([] {
    if (!gPlayerInitialized) throw VyrError(-1);
    if (gAlarmFailed.exchange(false) && gPlayerActive) locked::StopPlay();
    if (gKaraokeMsgBuffer->HasMessage()) QueueBroadcast(gKaraokeBroadcaster, msg_KaraokeReady);
    if (gMidiDevice) gMidiDevice->Task();
    // Learnt here, off the real-time threads; the device only noted it.
    if (gMidiDevice && !gOutputLost && gMidiDevice->OutputLost()) {
      gOutputLost = true;
      if (gPlayerActive) locked::StopPlay();
      QueueBroadcast(gInternalBroadcaster, msg_OutputLost);
    }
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
