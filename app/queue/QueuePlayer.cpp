#include "app/queue/QueuePlayer.h"

#include <algorithm>
#include <cstdio>

#include <QFileInfo>
#include <QMetaObject>

#include "app/BusyIndicator.h"
#include "app/ShellStrings.h"
#include "app/UserMessage.h"
#include "app/WorkerThread.h"
#include "app/queue/QueuePaths.h"

using queuepaths::Shown;

QueuePlayer::QueuePlayer(QWidget* busyParent)
    : mOpening(new BusyIndicator(busyParent)),
      mScanning(new BusyIndicator(busyParent)),
      mLoader(std::make_unique<WorkerThread>()),
      mScanner(std::make_unique<WorkerThread>()) {
  mPause.setSingleShot(true);
  connect(&mPause, &QTimer::timeout, this, [this] { StartAfterPause(); });
}

QueuePlayer::~QueuePlayer() {
  mLoader.reset();
  mScanner.reset();
  delete mOpening;
  delete mScanning;
}

std::function<void(StopReason)> QueuePlayer::StopListener() {
  return queuesession::StopHook(this, [this] { SongEnded(); }, [this](StopReason reason) { SongStopped(reason); });
}

void QueuePlayer::Tell(const std::function<void(const QueueWatcher&)>& event) const {
  for (const QueueWatcher& watcher : mWatchers) event(watcher);
}

void QueuePlayer::Changed() const {
  Tell([](const QueueWatcher& w) {
    if (w.changed) w.changed();
  });
}

void QueuePlayer::Note(const QStringList& notes) {
  if (notes.isEmpty()) return;
  for (const QString& text : notes) std::fprintf(stderr, "vyrplayer: %s\n", text.toLocal8Bit().constData());
  std::fflush(stderr);
  Tell([&](const QueueWatcher& w) {
    if (w.noted) w.noted(notes);
  });
}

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


void QueuePlayer::Load(size_t index, Start start) {
  mPause.stop();
  if (start == Start::kNow || start == Start::kNowTold) {
    mWait = Wait::kNone;
    mHeld = false;
  }
  KeepSungKeyAndTempo();
  mSungId = 0;
  // A song played out of turn is the one sung now: the others keep their turns after it.
  if (RotationRuns() && index > mQueue.Upcoming()) {
    mQueue.Move(index, mQueue.Upcoming());
    index = mQueue.Upcoming();
  }
  mQueue.SetCurrent(index);
  mRotation.Sang(mQueue.At(index).singer);
  Arrange();
  const std::string path = mQueue.At(index).path;
  const std::uint64_t generation = ++mGeneration;
  mLoadingPath = path;
  mOpening->Begin(QStringLiteral("Opening \"%1\"").arg(QFileInfo(Shown(path)).fileName()));
  Changed();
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
  if (!index || mQueue.At(*index).path != path) return;  // removed meanwhile
  QString whyNot = read->whyNot;
  bool installed = false;
  if (read->prepared.song) {
    mInstalling = true;
    installed = queuesession::Install(path, std::move(read->prepared), &whyNot);
    mInstalling = false;
  }
  if (!installed) {
    Skip(path, whyNot, start);
    return;
  }
  mSkippedInARow = 0;
  UseSingersKeyAndTempo(*index);
  Tell([&](const QueueWatcher& w) {
    if (w.installed) w.installed(*index);
  });
  switch (start) {
    case Start::kNow:
    case Start::kNowTold:
      queuesession::Play();
      Started(*index);
      break;
    case Start::kAfterPause:
      if (!mHeld) ArmPause();
      break;
    case Start::kNever: mWait = Wait::kHost; break;
  }
}

void QueuePlayer::Skip(const std::string& path, const QString& whyNot, Start start) {
  if (Problem(path).isEmpty()) mProblems.emplace_back(path, whyNot);
  if (start == Start::kNowTold) {
    // The one song the user chose: told as any song that cannot be opened,
    // and not kept in the queue.
    if (const auto index = mQueue.Current()) mQueue.Remove(*index);
    Changed();
    TellUser(kShellTitle, whyNot);
    return;
  }
  Note({QStringLiteral("Skipped: %1").arg(whyNot)});
  Changed();
  if (start == Start::kNever || ++mSkippedInARow >= static_cast<int>(mQueue.Size())) {
    mWait = Wait::kNone;
    return;
  }
  if (const auto next = NextSong(false)) Load(*next, start);
}

void QueuePlayer::SongStopped(StopReason reason) {
  // The user's stop, a lost output or a song opened elsewhere also ends what
  // the queue was about to start.
  if (reason == StopReason::kNewSong && mInstalling) return;
  KeepSungKeyAndTempo();
  mSungId = 0;
  mPause.stop();
  mWait = Wait::kNone;
  mHeld = false;
  if (!mLoadingPath.empty()) {
    ++mGeneration;
    mLoadingPath.clear();
    mOpening->End();
  }
}

void QueuePlayer::SongEnded() {
  mSkippedInARow = 0;
  KeepSungKeyAndTempo();
  mSungId = 0;
  if (const auto ended = mQueue.Current())
    Tell([&](const QueueWatcher& w) {
      if (w.ended) w.ended(*ended);
    });
  const auto next = NextSong(true);
  if (!next) return;
  mPauseEnds = mNow() + std::chrono::milliseconds(mPauseMs);
  mWait = Wait::kPause;
  mHeld = false;
  Load(*next, Start::kAfterPause);
}

void QueuePlayer::ArmPause() {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(mPauseEnds - mNow());
  mPause.start(static_cast<int>(std::max<std::int64_t>(0, left.count())));
}

void QueuePlayer::StartAfterPause() {
  if (mHeld) return;
  // The timer ran on the steady clock; the pause counts on mNow.
  if (mNow() < mPauseEnds) {
    ArmPause();
    return;
  }
  mWait = Wait::kNone;
  // The user may have started the song already.
  if (queuesession::Active()) return;
  queuesession::Play();
  if (const auto index = mQueue.Current()) Started(*index);
}

std::optional<size_t> QueuePlayer::WaitingSong() const {
  if (queuesession::Active()) return std::nullopt;
  // The song waited for may have been removed meanwhile: then the one after it.
  if (mWait != Wait::kNone && mQueue.Current()) return mQueue.Current();
  if (mQueue.Current() || !mLoadingPath.empty() || mReading > 0) return std::nullopt;
  return NextSong(false);
}

std::optional<std::chrono::milliseconds> QueuePlayer::PauseRemaining() const {
  if (mWait != Wait::kPause || !mQueue.Current() || queuesession::Active()) return std::nullopt;
  if (mHeld) return mHeldLeft;
  return std::max(std::chrono::milliseconds(0), std::chrono::duration_cast<std::chrono::milliseconds>(mPauseEnds - mNow()));
}

void QueuePlayer::HoldPause(bool hold) {
  if (hold == mHeld || !PauseRemaining()) return;
  if (hold) {
    mHeldLeft = *PauseRemaining();
    mPause.stop();
  } else {
    mPauseEnds = mNow() + mHeldLeft;
  }
  mHeld = hold;
  if (!hold && mLoadingPath.empty()) ArmPause();  // else once the song is read
}

void QueuePlayer::StartNow() {
  const auto waiting = WaitingSong();
  if (!waiting) return;
  // Songs queued, none read yet: the first is read and plays.
  if (mWait == Wait::kNone || !mQueue.Current()) {
    PlayAt(*waiting);
    return;
  }
  mWait = Wait::kPause;
  mHeld = false;
  mPauseEnds = mNow();
  mPause.stop();
  if (mLoadingPath.empty()) StartAfterPause();  // else once the song is read
}

void QueuePlayer::PlayAt(size_t index) {
  if (index >= mQueue.Size()) return;
  mSkippedInARow = 0;
  Load(index, Start::kNow);
}

bool QueuePlayer::PlayNext() {
  const auto next = NextSong(false);
  if (next) PlayAt(*next);
  return next.has_value();
}

void QueuePlayer::PlayPrevious() {
  if (const auto previous = mQueue.Previous()) PlayAt(*previous);
}

void QueuePlayer::Remove(std::vector<size_t> indices) {
  std::sort(indices.rbegin(), indices.rend());
  indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
  for (size_t index : indices)
    if (index < mQueue.Size()) mQueue.Remove(index);
  Arrange();
  Changed();
  // The song the pause waited for is gone: the pause goes on for the one after it.
  if (mWait == Wait::kPause && !mQueue.Current() && !queuesession::Active())
    if (const auto next = NextSong(false)) Load(*next, Start::kAfterPause);
}

void QueuePlayer::Move(size_t from, size_t to) {
  mQueue.Move(from, to);
  // Across singers a drag changes only the order of each singer's own songs.
  Arrange();
  Changed();
}

void QueuePlayer::Clear() {
  mQueue.Clear();
  mRotation.Clear();
  mProblems.clear();
  mPause.stop();
  mWait = Wait::kNone;
  mHeld = false;
  ++mGeneration;  // a song being read for the old queue is not installed
  mLoadingPath.clear();
  mOpening->End();
  Changed();
}

void QueuePlayer::SetRepeat(playlist::Repeat repeat) {
  mQueue.SetRepeat(repeat);
  Changed();
}

void QueuePlayer::SetShuffle(bool on) {
  mQueue.SetShuffle(on);
  Changed();
}

void QueuePlayer::SetPauseMs(int ms) { mPauseMs = std::clamp(ms, 0, kMaxPauseMs); }
