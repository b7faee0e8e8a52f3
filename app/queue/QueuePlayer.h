#pragma once
// The song queue in the window player: what is added to it (files given,
// dropped or chosen, playlists), which song plays, the pause between songs,
// the songs' titles and lengths read in the background, notes on songs that
// cannot be played, and what is kept between runs. Songs may carry a singer:
// the singers then take turns (evening::Rotation), the queue kept in the order
// they sing. The queue's order lives in playlist::SongQueue; the player is
// reached through app/queue/QueueSession.h.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include "app/queue/QueueSession.h"
#include "playlist/M3u.h"
#include "playlist/SongQueue.h"
#include "app/settings/SettingKeys.h"
#include "evening/Rotation.h"

class BusyIndicator;
class LibraryDb;
class SettingsStore;
class QWidget;
class WorkerThread;

/// What a window (or a test) hears of the queue; any member may be empty.
struct QueueWatcher {
  /// The songs, their order, the current one or a title or length changed.
  std::function<void()> changed;
  /// What the user should know that needs no answer (a song skipped, the
  /// lines a playlist left out), all the notes of one event at once.
  std::function<void(const QStringList&)> noted;
  /// A song of the queue was installed, the karaoke window showing its start.
  std::function<void(size_t index)> installed;
  /// The installed song started.
  std::function<void(size_t index)> started;
  /// The current song played to its end; the pause before the next one begins.
  std::function<void(size_t index)> ended = {};
};

/// The next song to play (during the pause between songs: the one about to
/// start) and the singer after it; no index when nothing is to play.
struct UpNext {
  std::optional<size_t> index;
  QString singer, title, artist, followingSinger;
};

class QueuePlayer : public QObject {
 public:
  /// busyParent: the window the progress of reading shows over.
  explicit QueuePlayer(QWidget* busyParent);
  ~QueuePlayer() override;

  /// The listener of the session's stops, registered before the background
  /// thread starts: at a song's end the next song is opened on this object's
  /// thread; a stop by the user or a lost output ends what was about to start.
  std::function<void(StopReason)> StopListener();

  const playlist::SongQueue& Queue() const { return mQueue; }
  /// Why a song of the queue cannot be played, when that is known; else empty.
  QString Problem(const std::string& path) const;

  /// Songs given at once (command line, a drop, the Open dialog). One song
  /// plays now, placed after the current one (the queue stays), or where it
  /// stands when it is queued already; one playlist fills the queue; several
  /// go at its end, and the first of them plays when nothing plays.
  void Open(const QStringList& paths);
  /// Songs put at the end of the queue, sung by singer (empty: none; a new
  /// singer joins the rotation at the end of the round); nothing starts.
  void Enqueue(const QStringList& paths, const QString& singer = {});
  /// The playlist's songs in place of the queue. The first plays now when
  /// nothing plays; a song playing or paused plays on at the queue's head,
  /// the playlist after it.
  void OpenPlaylist(const QString& path);
  /// Writes the queue as a playlist; false, with the reason, when it cannot.
  bool SavePlaylist(const QString& path, QString* whyNot) const;

  /// Plays the song at index now.
  void PlayAt(size_t index);
  /// The next or previous song now; nothing at the queue's ends (unless it
  /// repeats). PlayNext is false when there was no next song (in the
  /// rotation's order while it runs).
  bool PlayNext();
  void PlayPrevious();
  void Remove(std::vector<size_t> indices);
  void Move(size_t from, size_t to);
  void Clear();
  void SetRepeat(playlist::Repeat repeat);
  void SetShuffle(bool on);

  /// The song's title as the queue shows it: its own karaoke title, else the
  /// playlist's, else the file's name.
  QString TitleOf(size_t index) const;

  // The singers. While the rotation runs (it is on, and a song has a named
  // singer) the songs still to play stand in the order they are sung, songs
  // of singers away last; Shuffle and Repeat queue wait meanwhile (Repeat
  // song still plays a song again).
  const evening::Rotation& Rotation() const { return mRotation; }
  bool RotationOn() const { return mRotationOn; }
  bool RotationRuns() const;
  void SetRotationOn(bool on);
  /// The songs at indices sung by singer (empty: none).
  void SetSinger(std::vector<size_t> indices, const QString& singer);
  /// One place earlier (by < 0) or later in the turns.
  void MoveSinger(const QString& singer, int by);
  /// A singer away keeps their place and their songs, skipped until back.
  void SetSingerAway(const QString& singer, bool away);
  /// The singer leaves the rotation, their songs the queue (not the one playing).
  void RemoveSinger(const QString& singer);
  /// True for a song waiting for a singer away.
  bool Held(size_t index) const;
  /// Each song's estimated start in milliseconds from now, from the songs'
  /// lengths (a singer's repeat at the tempo they sang it at) and the pause;
  /// none for the songs played or playing, held, or after one of unknown length.
  std::vector<std::optional<int64_t>> StartsInMs() const;
  UpNext UpNextSongs() const;
  /// Where the songs each singer sang are kept, with their key and tempo; a
  /// song queued again for the same singer starts at them. Nil: nowhere.
  void UseHistory(LibraryDb* db) { mHistory = db; }
  LibraryDb* History() const { return mHistory; }

  /// The pause between one song's end and the next one's start.
  int PauseMs() const { return mPauseMs; }
  void SetPauseMs(int ms);
  static constexpr int kDefaultPauseMs = settings::kQueuePause.fallback;
  static constexpr int kMaxPauseMs = settings::kQueuePause.max;

  // The wait before a song: the pause between songs, and before the first one.
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  /// The song the queue waits to start: the next one while the pause between
  /// songs counts down or is held, the song installed at start-up, the first
  /// of songs queued with none played. None while a song plays or is paused,
  /// after the user's stop, and with nothing to come.
  std::optional<size_t> WaitingSong() const;
  /// What is left of the pause between songs; none when no pause counts down.
  std::optional<std::chrono::milliseconds> PauseRemaining() const;
  bool PauseHeld() const { return mHeld; }
  /// Holds the pause where it stands, or lets it run on from there.
  void HoldPause(bool hold);
  /// Starts the waiting song at once.
  void StartNow();
  /// The clock the pause counts on (tests drive it); the steady clock by default.
  void SetClock(Clock now) { mNow = std::move(now); }

  /// True while songs or a playlist given are being read, or a song opened.
  bool Loading() const { return mReading > 0 || !mLoadingPath.empty(); }

  /// The stored queue, with its place, repeat, shuffle and pause; songs no
  /// longer there are left out with a note. With installCurrent, the current
  /// song is read and installed, not started.
  void Restore(bool installCurrent);
  /// Stores the queue; false when the settings file could not be written.
  bool Save() const;

  void AddWatcher(QueueWatcher watcher) { mWatchers.push_back(std::move(watcher)); }

 private:
  // kNowTold: the one song the user opened, told in a message when it cannot
  // be played; kNever: installed only (the queue restored at start-up).
  enum class Start { kNow, kNowTold, kAfterPause, kNever };
  void Note(const QStringList& notes);
  void Tell(const std::function<void(const QueueWatcher&)>& event) const;
  void Load(size_t index, Start start);
  void Loaded(std::uint64_t generation, std::string path, std::shared_ptr<SongToPlay> read, Start start);
  void Skip(const std::string& path, const QString& whyNot, Start start);
  void SongStopped(StopReason reason);
  void SongEnded();
  void StartAfterPause();
  void ArmPause();
  void Scan();
  void Append(std::vector<playlist::Entry> entries, bool replace, const std::string& singer = {});
  std::optional<size_t> IndexOfPath(const std::string& path) const;
  void Changed() const;
  /// The song to play next, by the rotation while it runs, else by the queue's order.
  std::optional<size_t> NextSong(bool songEnded) const;
  /// The waiting songs (from the queue's Upcoming on) as the rotation plays them.
  evening::Plan WaitingPlan() const;
  /// Puts the waiting songs in the rotation's order.
  void Arrange();
  void Started(size_t index);
  /// The song's length at the tempo it will play at; -1 when not known.
  int64_t PlayingLengthMs(size_t index) const;
  /// The singer's key and tempo for a song they sang before, on the song just installed.
  void UseSingersKeyAndTempo(size_t index);
  /// What the song sung now has ended at, in its history.
  void KeepSungKeyAndTempo() const;
  void SaveEvening(SettingsStore& store) const;
  void RestoreEvening(const SettingsStore& store);

  evening::Rotation mRotation;
  bool mRotationOn = true;
  LibraryDb* mHistory = nullptr;
  int64_t mSungId = 0;  // the history's entry of the song sung now; 0 for none

  playlist::SongQueue mQueue;
  std::vector<QueueWatcher> mWatchers;
  int mPauseMs = kDefaultPauseMs;
  QTimer mPause;
  enum class Wait { kNone, kPause, kHost };  // what the waiting song waits for
  Wait mWait = Wait::kNone;
  bool mHeld = false;
  std::chrono::steady_clock::time_point mPauseEnds;
  std::chrono::milliseconds mHeldLeft{0};
  Clock mNow = [] { return std::chrono::steady_clock::now(); };
  // Each load carries the generation it was asked under; a later request makes it stale.
  std::uint64_t mGeneration = 0;
  std::string mLoadingPath;      // the song being read, empty when none
  int mReading = 0;              // playlists and lists of songs being read
  int mSkippedInARow = 0;        // so that a queue of unplayable songs repeating ends
  bool mInstalling = false;      // the new song told while we install one is our own
  std::vector<std::pair<std::string, QString>> mProblems;
  int mScanQueued = 0, mScanDone = 0;
  BusyIndicator* mOpening;
  BusyIndicator* mScanning;
  // Declared last: their threads end (and post nothing more) before the rest goes.
  std::unique_ptr<WorkerThread> mLoader;
  std::unique_ptr<WorkerThread> mScanner;
};
