/*
 * Ties a front end to the playing engine, which is reached through free functions: it installs
 * clock and output, runs the engine's background passes on a thread, opens songs and converts
 * between ticks and time. The session owns the song while the engine holds a bare pointer to it,
 * so the engine must let go before the song is deleted. The tick-to-time table is read and
 * replaced under mTimesLock. Close ends the background thread before it takes down what that
 * thread uses.
 */
#include "session/PlayerSession.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <exception>
#include <system_error>

#include "engine/CWinClock.h"
#include "engine/MIDIPlayerEngine.h"
#include "engine/PreparedSong.h"
#include "output/MIDIDevice.h"
#include "output/OutputChoice.h"
#include "platform/Saturating.h"
#include "session/SongOpen.h"
#include "songload/LoadMessages.h"

PlayerSession::PlayerSession(XClock* clock) {
  if (!clock) clock = new CWinClock;
  MIDIPlayer_Initialize(&clock);
}

PlayerSession::~PlayerSession() { Close(); }

const char* PlayerSession::OpenOutput(const SoundRequest& request) {
  // Without the leading :: the name would find this method instead of the free function.
  const OutputChoice output = ::OpenOutput(request);
  InstallOutput(output.device);
  return output.line;
}

void PlayerSession::InstallOutput(MIDIDevice* device) {
  MIDIPlayer_SetDevice(device);
  // A second pointer to the engine's device, for SetSongGain; the device ends with the engine's
  // clean-up, so Close clears this one first.
  mDevice = device;
}

int16_t PlayerSession::Key() const { return MIDIPlayer_GetKey(); }
void PlayerSession::SetKey(int16_t semitones) { MIDIPlayer_SetKey(semitones); }
int16_t PlayerSession::TempoScale() const { return MIDIPlayer_GetTempoScale(); }
void PlayerSession::SetTempoScale(int16_t percent) { MIDIPlayer_SetTempoScale(percent); }
uint16_t PlayerSession::MutedChannels() const { return MIDIPlayer_GetMutedChannels(); }
void PlayerSession::SetChannelMute(int16_t channel, bool muted) { MIDIPlayer_SetChannelMute(channel, muted); }

bool PlayerSession::PauseOrContinue() {
  if (!MIDIPlayer_Active()) return false;
  MIDIPlayer_PauseButton();
  return true;
}

void PlayerSession::Stop() { MIDIPlayer_StopPlay(); }

bool PlayerSession::Playing() const { return MIDIPlayer_Playing() && !MIDIPlayer_Paused(); }

bool PlayerSession::SetSongGain(double gainDb, bool glide) {
  return !mClosed && mDevice && mDevice->SetSongGain(gainDb, glide);
}

// To be called before StartBackground: the background thread reads mKar without a lock.
void PlayerSession::StartKaraoke(KarDisplay* display) {
  mKar = std::make_unique<KarEngine>();
  mKar->SetDisplay(display);
}

bool PlayerSession::StartBackground(BackgroundLoop loop) {
  // Cleared before the thread starts, or it could see the end asked of an earlier run and leave at
  // once.
  mEnd = false;
  mEnded = false;
  try {
    // An earlier thread must have been joined by now: assigning over a joinable std::thread
    // terminates the program.
    mBackground = std::thread([this, loop = std::move(loop)] { Background(loop); });
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

void PlayerSession::Background(BackgroundLoop loop) {
  if (loop.idlePriority) {
    // SCHED_IDLE accepts no priority but 0. The result is not checked: if refused, the thread runs
    // on as it was.
    const sched_param none{};
    pthread_setschedparam(pthread_self(), SCHED_IDLE, &none);
  }
  // The count at the start is the baseline, so earlier endings are not reported; two endings
  // within one pass give one songEnded call.
  int64_t songsEnded = MIDIPlayer_SongsEnded();
  while (!mEnd) {
    MIDIPlayer_Task();
    if (loop.afterPass) loop.afterPass();
    if (const int64_t ended = MIDIPlayer_SongsEnded(); ended != songsEnded) {
      songsEnded = ended;
      if (loop.songEnded) loop.songEnded();
    }
    ++mPasses;
    // While a song runs the passes follow its position (karaoke messages wake
    // the thread at once, and it wakes for a page turn); with nothing playing
    // it sleeps until there is work.
    int32_t waitMs = loop.passWaitMs;
    // Rounded up to whole milliseconds so as not to wake before the page turn, at least 1 for a
    // turn already due, and at most passWaitMs. With passWaitMs 20, 4200 us waits 5 ms, 0 us waits
    // 1 ms and 90000 us waits 20 ms.
    if (mKar)
      if (const std::optional<int64_t> us = mKar->UsUntilPageTurn())
        waitMs = static_cast<int32_t>(std::min<int64_t>(waitMs, std::max<int64_t>((*us + 999) / 1000, 1)));
    MIDIPlayer_WaitForWork(waitMs);
  }
  mEnded = true;
  if (loop.ended) loop.ended();
}

void PlayerSession::RequestEnd() {
  // The flag goes up before the wake: the other way round, the thread could wake, find it still
  // false and sleep again.
  mEnd = true;
  MIDIPlayer_WakeBackground();
}

void PlayerSession::ReleaseSong() {
  // Detached before it is deleted: no engine thread touches it once SetSong(nil) returns.
  MIDIPlayer_SetSong(nullptr);
  ForgetSong();
}

// Deletes the song without telling the engine, which must have let go of it already, through
// MIDIPlayer_SetSong(nullptr) or MIDIPlayer_CleanUp.
void PlayerSession::ForgetSong() {
  {
    std::lock_guard lock(mTimesLock);
    mTimes.reset();
  }
  mSong.reset();
  mPath.clear();
  mTitles = KarTitles{};
}

OpenResult PlayerSession::Open(const char* path, const OpenSteps& steps) {
  OpenedSong opened = OpenSongToPlay(path);
  // The first flag tells whether the new song was opened, the second whether a refusal left the
  // current one untouched.
  if (!opened.song) return {false, true, std::move(opened.error)};
  return Play(std::move(opened.song), path, steps);
}

OpenResult PlayerSession::Play(std::unique_ptr<IndSong> song, const char* path, const OpenSteps& steps) {
  return Play(PrepareSong(std::move(song)), path, steps);
}

OpenResult PlayerSession::Play(PreparedSong prepared, const char* path, const OpenSteps& steps) {
  std::unique_ptr<IndSong>& song = prepared.song;
  // Refused before the current song is touched: it plays on.
  if (!tempo::IsUsableDivision(song->GetDivision())) return {false, true, UnplayableDivisionMessage(path)};
  try {
    ReleaseSong();
    if (steps.released) steps.released();
    KarTitles titles;
    if (mKar) mKar->Preload(song.get(), titles);
    if (steps.titled) steps.titled(*song, titles);
    {
      std::lock_guard lock(mTimesLock);
      // In place before the engine gets the song, so that a position read once it plays can be
      // converted.
      mTimes = std::move(prepared.times);
    }
    mPath = path;
    mTitles = titles;
    // Handed over before binding: should binding raise, the engine is never
    // left holding a deleted song. The next opening deletes it.
    mSong = std::move(song);
    MIDIPlayer_SetSong(mSong.get(), std::move(prepared.chase));
    if (steps.installed) steps.installed();
    // Without a mayStart step the song starts; a step that returns false leaves it installed but
    // not started.
    if (!steps.mayStart || steps.mayStart()) MIDIPlayer_StartPlay();
  } catch (const std::exception& e) {
    // The previous song is already released here, hence the second false.
    return {false, false, LoadErrorMessage(path, e)};
  }
  return {true, false, {}};
}

int64_t PlayerSession::SongLengthUs() {
  std::lock_guard lock(mTimesLock);
  return mTimes ? mTimes->EndNs() / 1000 : 0;
}

int64_t PlayerSession::SongTimeNowUs() {
  std::lock_guard lock(mTimesLock);
  const int32_t tick = MIDIPlayer_GetTime();
  return mTimes && tick > 0 ? mTimes->NsAt(tick) / 1000 : 0;
}

bool PlayerSession::PositionUs(int64_t* posUs, int64_t* lengthUs) {
  int32_t pos = 0, total = 0;
  MIDIPlayer_GetPositionAndLength(&pos, &total);
  std::lock_guard lock(mTimesLock);
  // With no song loaded both outputs keep their old values.
  if (!mTimes) return false;
  *posUs = mTimes->NsAt(pos) / 1000;
  *lengthUs = mTimes->EndNs() / 1000;
  return true;
}

void PlayerSession::SeekBy(int64_t deltaUs) {
  int32_t pos = 0, total = 0;
  MIDIPlayer_GetPositionAndLength(&pos, &total);
  int32_t tick = 0;
  {
    std::lock_guard lock(mTimesLock);
    if (!mTimes) return;
    // The step is made in time, as a tick's length varies with the tempo, then turned back into a
    // tick. At 10 s, a step of -15 s gives -5 s, which is clamped to the start.
    tick = mTimes->TickAt(std::clamp<int64_t>(SaturatingAdd(mTimes->NsAt(pos), deltaUs * 1000), 0, mTimes->EndNs()));
  }
  MIDIPlayer_SetTime(tick);
}

std::optional<int64_t> PlayerSession::SongNsAt(int32_t tick) {
  std::lock_guard lock(mTimesLock);
  if (!mTimes) return std::nullopt;
  return mTimes->NsAt(tick);
}

std::optional<int64_t> PlayerSession::SongEndNs() {
  std::lock_guard lock(mTimesLock);
  if (!mTimes) return std::nullopt;
  return mTimes->EndNs();
}

void PlayerSession::Close(const std::function<void()>& releaseListeners) {
  // Makes a second call harmless, such as the destructor's after an explicit Close.
  if (mClosed) return;
  mClosed = true;
  RequestEnd();
  // Joined before mKar and the engine go, since its passes use both. Close must therefore not be
  // called from one of the loop's hooks: the thread would be joining itself.
  if (mBackground.joinable()) mBackground.join();
  mKar.reset();
  if (releaseListeners) releaseListeners();
  mDevice = nullptr;
  MIDIPlayer_CleanUp();  // the device goes with it: the plug-in's synthesizer ends
  ForgetSong();           // the engine has let it go
}
