#pragma once
// The song queue in the window player: what is added to it (files given,
// dropped or chosen, playlists), which song plays, the pause between songs,
// the songs' titles and lengths read in the background, notes on songs that
// cannot be played, and what is kept between runs. The queue's order lives in
// playlist::SongQueue; the player is reached through app/QueueSession.h.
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

#include "app/QueueSession.h"
#include "app/playlist/M3u.h"
#include "app/playlist/SongQueue.h"
#include "app/settings/SettingKeys.h"

class BusyIndicator;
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
  /// The song playing ended by itself: the pause after it begins, also when no song follows.
  std::function<void()> ended;
};

class QueuePlayer : public QObject {
 public:
  /// busyParent: the window the progress of reading shows over.
  explicit QueuePlayer(QWidget* busyParent);
  ~QueuePlayer() override;

  /// The listener to register with the engine before the background thread starts.
  LListener* EngineListener();
  /// The session's songEnded hook (background thread): the next song is
  /// opened on this object's thread.
  std::function<void()> SongEndedHook();

  const playlist::SongQueue& Queue() const { return mQueue; }
  /// Why a song of the queue cannot be played, when that is known; else empty.
  QString Problem(const std::string& path) const;

  /// Songs given at once (command line, a drop, the Open dialog). One song
  /// plays now, placed after the current one (the queue stays), or where it
  /// stands when it is queued already; one playlist fills the queue; several
  /// go at its end, and the first of them plays when nothing plays.
  void Open(const QStringList& paths);
  /// Songs put at the end of the queue; nothing starts.
  void Enqueue(const QStringList& paths);
  /// The same, each song for singer (empty: nobody named).
  void Enqueue(const QStringList& paths, const QString& singer);
  /// The playlist's songs in place of the queue. The first plays now when
  /// nothing plays; a song playing or paused plays on at the queue's head,
  /// the playlist after it.
  void OpenPlaylist(const QString& path);
  /// Writes the queue as a playlist; false, with the reason, when it cannot.
  bool SavePlaylist(const QString& path, QString* whyNot) const;

  /// Plays the song at index now.
  void PlayAt(size_t index);
  /// The next or previous song now; nothing at the queue's ends (unless it repeats).
  void PlayNext();
  void PlayPrevious();
  void Remove(std::vector<size_t> indices);
  void Move(size_t from, size_t to);
  void Clear();
  void SetRepeat(playlist::Repeat repeat);
  void SetShuffle(bool on);

  /// The pause between one song's end and the next one's start.
  int PauseMs() const { return mPauseMs; }
  void SetPauseMs(int ms);
  static constexpr int kDefaultPauseMs = settings::kQueuePause.fallback;
  static constexpr int kMaxPauseMs = settings::kQueuePause.max;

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
  void SongStopped();
  void SongEnded();
  void StartAfterPause();
  void Scan();
  void Append(std::vector<playlist::Entry> entries, bool replace, const std::string& singer = {});
  std::optional<size_t> IndexOfPath(const std::string& path) const;

  playlist::SongQueue mQueue;
  std::vector<QueueWatcher> mWatchers;
  std::unique_ptr<queuesession::StopWatch> mStopWatch;
  int mPauseMs = kDefaultPauseMs;
  QTimer mPause;
  std::chrono::steady_clock::time_point mEndedAt;
  // Each load carries the generation it was asked under; a later request makes it stale.
  std::uint64_t mGeneration = 0;
  std::string mLoadingPath;      // the song being read, empty when none
  int mReading = 0;              // playlists and lists of songs being read
  int mSkippedInARow = 0;        // so that a queue of unplayable songs repeating ends
  bool mInstalling = false;      // the stop of our own song change is no user's stop
  std::vector<std::pair<std::string, QString>> mProblems;
  int mScanQueued = 0, mScanDone = 0;
  BusyIndicator* mOpening;
  BusyIndicator* mScanning;
  // Declared last: their threads end (and post nothing more) before the rest goes.
  std::unique_ptr<WorkerThread> mLoader;
  std::unique_ptr<WorkerThread> mScanner;
};

/// The shell's queue; made with the windows, nil after shutdown.
extern QueuePlayer* gQueuePlayer;
