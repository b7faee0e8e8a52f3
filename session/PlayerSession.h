#pragma once
// One player session for every front end: the engine on its clock, the output,
// the karaoke engine, the background thread, opening a song, and taking it all
// down in order. The window player and the terminal player differ only in the
// hooks they give it. docs/threads.md has which thread runs what.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "karaoke/KarEngine.h"
#include "output/OutputChoice.h"
#include "session/SongOpen.h"
#include "song/IndSong.h"
#include "song/TempoMap.h"

class KarDisplay;
class MIDIDevice;
class XClock;

/// How a front end's background thread runs.
struct BackgroundLoop {
  /// The longest a pass waits for work; a karaoke message or a transport
  /// operation wakes the thread earlier.
  int32_t passWaitMs = 10;
  /// At SCHED_IDLE the thread gives way to everything else (a refusal is ignored).
  bool idlePriority = false;
  /// Runs on the background thread after each engine pass.
  std::function<void()> afterPass;
  /// Runs on the background thread after the pass that stopped the song at
  /// its end (not after a stop asked for). A front end hands the next opening
  /// to the thread that opens songs.
  std::function<void()> songEnded;
  /// The thread's last act, once BackgroundEnded() is true.
  std::function<void()> ended;
};

/// What a front end does while a song is opened, in this order; each may be
/// left empty. A hook that raises makes the opening fail as a reading error would.
struct OpenSteps {
  /// The file can be played and the previous song is gone (the engine holds none).
  std::function<void()> released;
  /// The lyrics and titles are ready; the song is not in the engine yet.
  std::function<void(const IndSong&, const KarTitles&)> titled;
  /// The song is in the engine, its key, tempo and channels at their defaults; not started yet.
  std::function<void()> installed;
  /// Just before the song starts; false leaves it in the engine, not started.
  std::function<bool()> mayStart;
};

/// The outcome of opening a song.
struct OpenResult {
  bool opened = false;       // the song is the session's current song
  bool previousKept = true;  // when not opened: the previous song is still there, untouched
  std::string error;         // when not opened: what the user is told (LoadMessages)
};

class PlayerSession {
 public:
  /// Starts the engine on clock, which it takes over; nil: the system clock.
  explicit PlayerSession(XClock* clock = nullptr);
  /// Close().
  ~PlayerSession();
  PlayerSession(const PlayerSession&) = delete;
  PlayerSession& operator=(const PlayerSession&) = delete;

  // ---- The output ------------------------------------------------------------
  /// Opens the output request names (the default choice when it names
  /// nothing: OutputChoice) and installs it in place of the one in use.
  /// Returns what to say of it. Throws NoOutputError when it cannot be opened;
  /// the output in use then stays.
  const char* OpenOutput(const SoundRequest& request = {});
  /// Installs device (owned from here on) in place of the output in use.
  void InstallOutput(MIDIDevice* device);
  /// The song's gain on the output in use (MIDIDevice::SetSongGain): false
  /// when it has none. The thread that opens songs.
  bool SetSongGain(double gainDb, bool glide);

  /// The singer's controls on the song playing (the engine's key, tempo and
  /// channel mutes), for the front ends.
  int16_t Key() const;
  void SetKey(int16_t semitones);
  int16_t TempoScale() const;
  void SetTempoScale(int16_t percent);
  uint16_t MutedChannels() const;
  void SetChannelMute(int16_t channel, bool muted);

  // ---- The transport, as the remote control asks for it -----------------------
  /// Pauses the song playing, or continues the one paused; false (nothing
  /// done) when no song is playing or paused.
  bool PauseOrContinue();
  /// Stops the song playing or paused.
  void Stop();
  /// True while a song is playing (not paused, not stopped). Any thread.
  bool Playing() const;

  // ---- The karaoke engine ----------------------------------------------------
  /// Makes the karaoke engine, drawing on display (not owned). It listens to
  /// the engine from here on: make it after the listeners that should hear a
  /// message first, and before the background thread starts.
  void StartKaraoke(KarDisplay* display);
  /// Nil before StartKaraoke and after Close.
  KarEngine* Karaoke() const { return mKar.get(); }

  // ---- The background thread -------------------------------------------------
  /// Starts the thread of engine passes. False when the system refused one:
  /// the session runs on without it.
  bool StartBackground(BackgroundLoop loop);
  /// Sets the end flag, then wakes the thread, in that order (a wake-up taken
  /// before the flag was set would leave it asleep for good). Any thread.
  void RequestEnd();
  bool HasBackground() const { return mBackground.joinable(); }
  /// Set by the thread as its last act.
  bool BackgroundEnded() const { return mEnded; }
  /// Passes made so far; the thread sleeps while nothing plays.
  int64_t BackgroundPasses() const { return mPasses; }

  // ---- The song --------------------------------------------------------------
  /// Reads path (used unchanged), checks it, releases the current song, makes
  /// the lyrics, installs the new song and starts it, with the front end's
  /// steps in between. A file that cannot be opened, read or played leaves the
  /// current song as it was (previousKept); an error after the release leaves
  /// none. Every failure is worded, nothing is thrown. The thread that opens
  /// songs is the one that deletes them.
  OpenResult Open(const char* path, const OpenSteps& steps = {});
  /// The same for a song read already; path names it in the sentences.
  OpenResult Play(std::unique_ptr<IndSong> song, const char* path, const OpenSteps& steps = {});
  /// The same for a song prepared (PrepareSong) where it was read: installing it
  /// then walks none of its events.
  OpenResult Play(PreparedSong prepared, const char* path, const OpenSteps& steps = {});
  /// The current song's path as it was opened; empty without a song.
  const std::string& SongPath() const { return mPath; }
  /// The current song's titles; none without a song.
  const KarTitles& SongTitles() const { return mTitles; }
  /// The current song's length in microseconds, through its tempo map; 0 without a song.
  int64_t SongLengthUs();
  /// The playing position in microseconds; 0 without a song or while stopped. Any thread.
  int64_t SongTimeNowUs();
  /// The position and the length in microseconds; false without a song.
  bool PositionUs(int64_t* posUs, int64_t* lengthUs);
  /// Moves the position by deltaUs, kept within the song.
  void SeekBy(int64_t deltaUs);
  /// The real time of tick in the current song in ns; none without a song. Any thread.
  std::optional<int64_t> SongNsAt(int32_t tick);
  /// The real time of the current song's last date in ns; none without a song. Any thread.
  std::optional<int64_t> SongEndNs();

  // ---- The end ---------------------------------------------------------------
  /// Ends the background thread (RequestEnd, then waits for it), deletes the
  /// karaoke engine, runs releaseListeners (the front end deletes whatever
  /// listens to the engine or reads it), cleans up the engine (the output goes
  /// with it), then deletes the last song. A second call does nothing.
  /// Nothing but the accessors may be called afterwards.
  void Close(const std::function<void()>& releaseListeners = {});

 private:
  void Background(BackgroundLoop loop);
  /// Detaches the current song from the engine, then forgets it.
  void ReleaseSong();
  /// Deletes the song the engine no longer holds, with its times, path and titles.
  void ForgetSong();

  std::unique_ptr<KarEngine> mKar;
  MIDIDevice* mDevice = nullptr;  // the engine's, while it holds it
  std::unique_ptr<IndSong> mSong;
  std::string mPath;
  KarTitles mTitles{};
  std::mutex mTimesLock;  // the display's clock reads the times on the background thread
  std::optional<TempoMap> mTimes;
  std::atomic<bool> mEnd{false};
  std::atomic<bool> mEnded{false};
  std::atomic<int64_t> mPasses{0};
  std::thread mBackground;
  bool mClosed = false;
};
