/*
 * Runs the song queue: opens songs and playlists, plays one after another with a pause between,
 * and skips those that cannot be opened. Files are read on two workers, mLoader for songs and
 * playlists and mScanner for titles and lengths, and each result comes back as a queued call, so
 * the queue and the other members are touched on this object's own thread. Load starts a read,
 * Loaded installs and plays it or hands it to Skip, and SongEnded loads the next. mGeneration
 * tells a read still wanted from one overtaken, and mLoadingPath is not empty while a song is
 * being read.
 */
#include "app/QueuePlayer.h"

#include <algorithm>
#include <cstdio>

#include <QFile>
#include <QFileInfo>
#include <QMetaObject>

#include "app/BusyIndicator.h"
#include "app/ShellGlobals.h"
#include "app/ShellStrings.h"
#include "app/UserMessage.h"
#include "app/WorkerThread.h"
#include "app/playlist/QueueState.h"
#include "app/settings/SettingKeys.h"

QueuePlayer* gQueuePlayer = nullptr;

namespace {

// These words are what Save stores and RepeatNamed reads back; an unknown word is read as off, so
// changing one here loses the user's stored choice.
const char* RepeatName(playlist::Repeat repeat) {
  switch (repeat) {
    case playlist::Repeat::Queue: return "queue";
    case playlist::Repeat::Song: return "song";
    case playlist::Repeat::Off: break;
  }
  return "off";
}

playlist::Repeat RepeatNamed(const QString& name) {
  if (name == QLatin1String("queue")) return playlist::Repeat::Queue;
  if (name == QLatin1String("song")) return playlist::Repeat::Song;
  return playlist::Repeat::Off;
}

// The queue holds paths as the file system's bytes and compares them in that form; Shown turns
// them back into text for the user and the settings.
std::string FileBytes(const QString& path) { return QFile::encodeName(path).toStdString(); }
QString Shown(const std::string& path) { return QFile::decodeName(path.c_str()); }

}  // namespace

QueuePlayer::QueuePlayer(QWidget* busyParent)
    : mStopWatch(std::make_unique<queuesession::StopWatch>(this, [this] { SongStopped(); })),
      mOpening(new BusyIndicator(busyParent)),
      mScanning(new BusyIndicator(busyParent)),
      mLoader(std::make_unique<WorkerThread>()),
      mScanner(std::make_unique<WorkerThread>()) {
  mPause.setSingleShot(true);
  connect(&mPause, &QTimer::timeout, this, [this] { StartAfterPause(); });
}

QueuePlayer::~QueuePlayer() {
  // The workers go first, while the object their jobs post to still stands. Results already posted
  // are discarded by Qt together with this object.
  mLoader.reset();
  mScanner.reset();
  delete mOpening;
  delete mScanning;
}

LListener* QueuePlayer::EngineListener() { return mStopWatch.get(); }

std::function<void()> QueuePlayer::SongEndedHook() {
  return queuesession::SongEndHook(this, [this] { SongEnded(); });
}

// Each watcher's hooks are optional, so the function passed in tests its hook before calling it.
void QueuePlayer::Tell(const std::function<void(const QueueWatcher&)>& event) const {
  for (const QueueWatcher& watcher : mWatchers) event(watcher);
}

void QueuePlayer::Note(const QStringList& notes) {
  if (notes.isEmpty()) return;
  for (const QString& text : notes) std::fprintf(stderr, "vyrplayer: %s\n", text.toLocal8Bit().constData());
  std::fflush(stderr);
  Tell([&](const QueueWatcher& w) {
    if (w.noted) w.noted(notes);
  });
}

// Empty when no reason is recorded. A path with a recorded reason is left out by Scan until Clear
// empties the list.
QString QueuePlayer::Problem(const std::string& path) const {
  for (const auto& [songPath, whyNot] : mProblems)
    if (songPath == path) return whyNot;
  return {};
}

std::optional<size_t> QueuePlayer::IndexOfPath(const std::string& path) const {
  for (size_t i = 0; i < mQueue.Size(); ++i)
    if (mQueue.At(i).path == path) return i;
  return std::nullopt;
}

void QueuePlayer::Open(const QStringList& paths) {
  std::vector<std::string> files;
  // Made absolute so that the same file gives the same bytes whatever the working directory, which
  // the search for a song already queued relies on.
  for (const QString& path : paths)
    if (!path.isEmpty()) files.push_back(FileBytes(QFileInfo(path).absoluteFilePath()));
  if (files.empty()) return;
  if (files.size() == 1 && playlist::IsPlaylistPath(files[0])) {
    OpenPlaylist(Shown(files[0]));
    return;
  }
  if (files.size() == 1) {
    mSkippedInARow = 0;
    // A song queued already plays where it stands: a queue holds no copies of the user's opening.
    if (const auto queued = IndexOfPath(files[0])) {
      Load(*queued, Start::kNowTold);
      return;
    }
    // One song plays now, beside the current one: the rest of the queue stays.
    const size_t added = mQueue.Append({{files[0]}});
    // The song is appended and then moved to just after the current one: with five songs and
    // current 1, it goes from 5 to 2. Without a current song, place equals added and it stays at
    // the end.
    const auto current = mQueue.Current();
    const size_t place = current ? *current + 1 : added;
    mQueue.Move(added, place);
    Load(place, Start::kNowTold);
    Scan();
    return;
  }
  mOpening->Begin(QStringLiteral("Reading the songs given"));
  ++mReading;
  // The job works on its own copy of the paths and on a shared result. mReading is raised before
  // it and lowered in the queued call, both on this object's thread, so it needs no lock.
  mLoader->Post([this, files] {
    auto read = std::make_shared<playlist::ReadResult>();
    for (const std::string& path : files) {
      if (!playlist::IsPlaylistPath(path)) {
        read->entries.push_back({path, {}, -1});
        continue;
      }
      playlist::ReadResult list = playlist::ReadM3u(path);
      read->entries.insert(read->entries.end(), list.entries.begin(), list.entries.end());
      // Each note gets its playlist's name in front, since several lists may be read into this one
      // result.
      for (std::string& note : list.notes) read->notes.push_back(Shown(path).toStdString() + ", " + note);
    }
    QMetaObject::invokeMethod(this, [this, read] {
      --mReading;
      mOpening->End();
      QStringList notes;
      for (const std::string& note : read->notes) notes.push_back(QString::fromStdString(note));
      Note(notes);
      const size_t first = mQueue.Size();
      Append(std::move(read->entries), false);
      // Starts the first of the new songs only if something was added, nothing is playing and no
      // song is being read; otherwise the files just wait in the queue.
      if (first < mQueue.Size() && !queuesession::Active() && mLoadingPath.empty()) {
        mSkippedInARow = 0;
        Load(first, Start::kNow);
      }
    }, Qt::QueuedConnection);
  });
}

void QueuePlayer::OpenPlaylist(const QString& path) {
  const std::string file = FileBytes(path);
  mOpening->Begin(QStringLiteral("Reading the playlist \"%1\"").arg(QFileInfo(path).fileName()));
  ++mReading;
  mLoader->Post([this, file] {
    auto read = std::make_shared<playlist::ReadResult>(playlist::ReadM3u(file));
    QMetaObject::invokeMethod(this, [this, file, read] {
      --mReading;
      mOpening->End();
      QStringList notes;
      for (const std::string& note : read->notes) notes.push_back(Shown(file) + QStringLiteral(", ") + QString::fromStdString(note));
      Note(notes);
      // An empty or unreadable list leaves the old queue as it was.
      if (read->entries.empty()) return;
      mSkippedInARow = 0;
      // A song playing is not cut off for the playlist: it plays on at the
      // head of the new queue and the playlist follows after the pause, as
      // any next song does (Next starts it at once). Asking instead would put
      // a question on the singer's screen while they sing.
      // The current entry is the song playing unless another is being read to replace it.
      const auto current = mQueue.Current();
      if (queuesession::Active() && current && mLoadingPath.empty()) {
        // A copy and not a reference, because Append with replace clears the queue that holds the
        // original.
        const playlist::QueuedSong playing = mQueue.At(*current);
        read->entries.insert(read->entries.begin(), {playing.path, playing.title, playing.seconds});
        Append(std::move(read->entries), true);
        mQueue.SetCurrent(0);
        // Told again because the watchers heard of the new queue inside Append, before the playing
        // song was made its current one.
        Tell([](const QueueWatcher& w) {
          if (w.changed) w.changed();
        });
        return;
      }
      Append(std::move(read->entries), true);
      if (!queuesession::Active()) Load(0, Start::kNow);
    }, Qt::QueuedConnection);
  });
}

// A title from a playlist is preferred to the one read from the song. whyNot is written on failure
// without a test, so callers must pass a valid pointer.
bool QueuePlayer::SavePlaylist(const QString& path, QString* whyNot) const {
  std::vector<playlist::Entry> entries;
  for (size_t i = 0; i < mQueue.Size(); ++i) {
    const playlist::QueuedSong& song = mQueue.At(i);
    entries.push_back({song.path, song.title.empty() ? song.songTitle : song.title, song.seconds});
  }
  const std::string error = playlist::WriteM3u(entries, FileBytes(path));
  if (error.empty()) return true;
  *whyNot = QStringLiteral("The playlist \"%1\" cannot be written: %2.").arg(path, QString::fromLocal8Bit(error));
  return false;
}

void QueuePlayer::Enqueue(const QStringList& paths) { Enqueue(paths, {}); }

void QueuePlayer::Enqueue(const QStringList& paths, const QString& singer) {
  std::vector<playlist::Entry> entries;
  for (const QString& path : paths)
    if (!path.isEmpty()) entries.push_back({FileBytes(QFileInfo(path).absoluteFilePath()), {}, -1});
  if (!entries.empty()) Append(std::move(entries), false, singer.toStdString());
}

// With replace, Clear also drops recorded problems, the running pause and a song being read.
// Nothing is started here; that is left to the caller. The scan comes last so that it sees the new
// songs.
void QueuePlayer::Append(std::vector<playlist::Entry> entries, bool replace, const std::string& singer) {
  if (replace) Clear();
  std::vector<playlist::QueuedSong> songs;
  for (playlist::Entry& entry : entries) {
    songs.emplace_back(std::move(entry.path), std::move(entry.title), entry.seconds);
    songs.back().singer = singer;
  }
  mQueue.Append(std::move(songs));
  Tell([](const QueueWatcher& w) {
    if (w.changed) w.changed();
  });
  Scan();
}

// Makes the song current at once and reads it in the background. Each call raises mGeneration and
// the read carries its number: if A is asked for as 7 and B as 8 before A is ready, A's result
// arrives with 7 and is dropped. Stopping the pause keeps an earlier song's delayed start from
// firing meanwhile.
void QueuePlayer::Load(size_t index, Start start) {
  mPause.stop();
  mQueue.SetCurrent(index);
  const std::string path = mQueue.At(index).path;
  const std::uint64_t generation = ++mGeneration;
  mLoadingPath = path;
  mOpening->Begin(QStringLiteral("Opening \"%1\"").arg(QFileInfo(Shown(path)).fileName()));
  Tell([](const QueueWatcher& w) {
    if (w.changed) w.changed();
  });
  mLoader->Post([this, generation, path, start] {
    auto read = std::make_shared<SongToPlay>(queuesession::Read(path));
    QMetaObject::invokeMethod(this, [this, generation, path, read, start] { Loaded(generation, path, read, start); },
                              Qt::QueuedConnection);
  });
}

void QueuePlayer::Loaded(std::uint64_t generation, std::string path, std::shared_ptr<SongToPlay> read, Start start) {
  if (generation != mGeneration) return;  // another song was asked for meanwhile
  mLoadingPath.clear();
  mOpening->End();
  const auto index = mQueue.Current();
  // The number can still match although the song was removed or another made current, so the path
  // is checked too.
  if (!index || mQueue.At(*index).path != path) return;  // removed meanwhile
  QString whyNot = read->whyNot;
  bool installed = false;
  if (read->prepared.song) {
    // While this is set, SongStopped returns at once, so a stop reported during the change of
    // songs is not taken for the user's.
    mInstalling = true;
    installed = queuesession::Install(path, std::move(read->prepared), &whyNot);
    mInstalling = false;
  }
  if (!installed) {
    Skip(path, whyNot, start);
    return;
  }
  mSkippedInARow = 0;
  Tell([&](const QueueWatcher& w) {
    if (w.installed) w.installed(*index);
  });
  switch (start) {
    case Start::kNow:
    case Start::kNowTold:
      queuesession::Play();
      Tell([&](const QueueWatcher& w) {
        if (w.started) w.started(*index);
      });
      break;
    case Start::kAfterPause: {
      // Reading time counts towards the pause: with 5000 ms set and 1200 ms gone since the last
      // song ended, 3800 remain. If reading took longer than the pause, the timer runs with 0.
      const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - mEndedAt);
      mPause.start(std::max<int>(0, mPauseMs - static_cast<int>(waited.count())));
      break;
    }
    // The song stays installed but silent, as Restore wants it at program start.
    case Start::kNever: break;
  }
}

// Records why a song could not be opened and decides what follows. A song the user picked alone is
// removed and reported in a message; any other stays in the queue, is noted, and the next one is
// loaded with the same start, so a pause still due is kept.
void QueuePlayer::Skip(const std::string& path, const QString& whyNot, Start start) {
  if (Problem(path).isEmpty()) mProblems.emplace_back(path, whyNot);
  if (start == Start::kNowTold) {
    // The one song the user chose: told as any song that cannot be opened,
    // and not kept in the queue.
    if (const auto index = mQueue.Current()) mQueue.Remove(*index);
    Tell([](const QueueWatcher& w) {
      if (w.changed) w.changed();
    });
    TellUser(kShellTitle, whyNot);
    return;
  }
  Note({QStringLiteral("Skipped: %1").arg(whyNot)});
  Tell([](const QueueWatcher& w) {
    if (w.changed) w.changed();
  });
  // Ends the chain once as many songs in a row have failed as the queue holds: with three
  // unreadable songs the third failure stops it, where a repeating queue would otherwise go round
  // without end.
  if (start == Start::kNever || ++mSkippedInARow >= static_cast<int>(mQueue.Size())) return;
  if (const auto next = mQueue.Next(false)) Load(*next, start);
}

void QueuePlayer::SongStopped() {
  // The user's stop (or a lost output) also ends what the queue was about to start.
  if (mInstalling) return;
  mPause.stop();
  if (!mLoadingPath.empty()) {
    // The read cannot be called back, so its number is made stale. Loaded then returns before it
    // reaches its own End, which is why the indicator is ended here.
    ++mGeneration;
    mLoadingPath.clear();
    mOpening->End();
  }
}

void QueuePlayer::SongEnded() {
  // Taken before the next song is read, so that Loaded can subtract the reading time from the
  // pause.
  mEndedAt = std::chrono::steady_clock::now();
  mSkippedInARow = 0;
  Tell([](const QueueWatcher& w) {
    if (w.ended) w.ended();
  });
  // Next gets true here, for a song that ran to its end; Skip and PlayNext pass false.
  if (const auto next = mQueue.Next(true)) Load(*next, Start::kAfterPause);
}

void QueuePlayer::StartAfterPause() {
  // The user may have started the song already.
  if (queuesession::Active()) return;
  queuesession::Play();
  if (const auto index = mQueue.Current())
    Tell([&](const QueueWatcher& w) {
      if (w.started) w.started(*index);
    });
}

void QueuePlayer::PlayAt(size_t index) {
  if (index >= mQueue.Size()) return;
  mSkippedInARow = 0;
  // Unlike a single file given to Open, a song that fails here is noted and passed over without a
  // message box.
  Load(index, Start::kNow);
}

void QueuePlayer::PlayNext() {
  if (const auto next = mQueue.Next(false)) PlayAt(*next);
}

void QueuePlayer::PlayPrevious() {
  if (const auto previous = mQueue.Previous()) PlayAt(*previous);
}

void QueuePlayer::Remove(std::vector<size_t> indices) {
  // Sorting through the reverse iterators puts the highest index first, so a removal does not
  // shift those still to come. Duplicates are dropped because a second removal at the same index
  // would take the neighbour: {1, 3, 3} becomes 3, 1.
  std::sort(indices.rbegin(), indices.rend());
  indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
  for (size_t index : indices)
    if (index < mQueue.Size()) mQueue.Remove(index);
  Tell([](const QueueWatcher& w) {
    if (w.changed) w.changed();
  });
}

void QueuePlayer::Move(size_t from, size_t to) {
  mQueue.Move(from, to);
  Tell([](const QueueWatcher& w) {
    if (w.changed) w.changed();
  });
}

// Empties the queue and cancels what it was about to start; it makes no call to stop a song
// already playing.
void QueuePlayer::Clear() {
  mQueue.Clear();
  mProblems.clear();
  mPause.stop();
  ++mGeneration;  // a song being read for the old queue is not installed
  mLoadingPath.clear();
  mOpening->End();
  Tell([](const QueueWatcher& w) {
    if (w.changed) w.changed();
  });
}

void QueuePlayer::SetRepeat(playlist::Repeat repeat) {
  mQueue.SetRepeat(repeat);
  Tell([](const QueueWatcher& w) {
    if (w.changed) w.changed();
  });
}

void QueuePlayer::SetShuffle(bool on) {
  mQueue.SetShuffle(on);
  Tell([](const QueueWatcher& w) {
    if (w.changed) w.changed();
  });
}

// Clamped here because Restore passes in whatever the settings hold.
void QueuePlayer::SetPauseMs(int ms) { mPauseMs = std::clamp(ms, 0, kMaxPauseMs); }

// Reads titles and lengths for songs that have neither been read nor failed, each path once even
// if queued several times. Jobs still waiting are dropped first, since the new list covers those
// songs as long as they are queued.
void QueuePlayer::Scan() {
  std::vector<std::string> unknown;
  for (size_t i = 0; i < mQueue.Size(); ++i) {
    const playlist::QueuedSong& song = mQueue.At(i);
    if (!song.read && Problem(song.path).isEmpty() &&
        std::find(unknown.begin(), unknown.end(), song.path) == unknown.end())
      unknown.push_back(song.path);
  }
  // Songs already being read are read once more: cheap beside a list kept in step with the scanner.
  mScanner->DropPending();
  if (unknown.empty()) return;
  mScanQueued = static_cast<int>(unknown.size());
  mScanDone = 0;
  mScanning->Begin(QStringLiteral("Reading the songs' titles and lengths"));
  for (const std::string& path : unknown) {
    mScanner->Post([this, path] {
      auto facts = std::make_shared<queuesession::SongFacts>(queuesession::ReadFacts(path));
      QMetaObject::invokeMethod(this, [this, path, facts] {
        ++mScanDone;
        mScanning->Progress(mScanDone, mScanQueued);
        if (mScanDone >= mScanQueued) mScanning->End();
        bool changed = false;
        // Looked up by path and not by a remembered index, as the queue may have been reordered or
        // emptied during the read; every entry with this path gets the facts.
        for (size_t i = 0; i < mQueue.Size(); ++i) {
          if (mQueue.At(i).path != path) continue;
          if (!facts->whyNot.isEmpty()) {
            if (Problem(path).isEmpty()) mProblems.emplace_back(path, facts->whyNot);
          } else {
            // The song's own length, rounded as the main window rounds it, stands above a playlist's.
            mQueue.SetInfo(i, facts->karaokeTitle.toStdString(), facts->seconds);
          }
          changed = true;
        }
        if (changed)
          Tell([](const QueueWatcher& w) {
            if (w.changed) w.changed();
          });
      }, Qt::QueuedConnection);
    });
  }
}

void QueuePlayer::Restore(bool installCurrent) {
  const SettingsStore store;
  playlist::QueueState state;
  for (const QString& path : store.Read(settings::kQueue)) state.paths.push_back(FileBytes(path));
  for (const QString& title : store.Read(settings::kQueueTitles)) state.titles.push_back(title.toStdString());
  const int position = store.Read(settings::kQueuePosition);
  // A stored position past the end of the list counts as no current song: with three paths, 3 or
  // more becomes -1.
  state.current = position < static_cast<int>(state.paths.size()) ? position : -1;
  const std::vector<std::string> notes = playlist::Restore(state, playlist::WhyNotASongFile, &mQueue);
  mQueue.SetRepeat(RepeatNamed(store.Read(settings::kQueueRepeat)));
  mQueue.SetShuffle(store.Read(settings::kQueueShuffle));
  SetPauseMs(store.Read(settings::kQueuePause));
  QStringList told;
  for (const std::string& note : notes) told.push_back(QString::fromLocal8Bit(note.c_str()));
  Note(told);
  Tell([](const QueueWatcher& w) {
    if (w.changed) w.changed();
  });
  Scan();
  // Read and installed without playing, so the program starts silent with the last song ready.
  if (const auto current = mQueue.Current(); current && installCurrent) Load(*current, Start::kNever);
}

// Writes the same keys Restore reads. Recorded problems are not among them, so a song that failed
// is tried afresh in the next run.
bool QueuePlayer::Save() const {
  SettingsStore store;
  const playlist::QueueState state = playlist::StateOf(mQueue);
  QStringList paths;
  for (const std::string& path : state.paths) paths.push_back(Shown(path));
  store.Write(settings::kQueue, paths);
  QStringList titles;
  for (const std::string& title : state.titles) titles.push_back(QString::fromStdString(title));
  store.Write(settings::kQueueTitles, titles);
  store.Write(settings::kQueuePosition, state.current);
  store.Write(settings::kQueueRepeat, QString::fromLatin1(RepeatName(mQueue.RepeatMode())));
  store.Write(settings::kQueueShuffle, mQueue.Shuffled());
  store.Write(settings::kQueuePause, mPauseMs);
  return store.Save();
}
