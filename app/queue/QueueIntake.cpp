// The queue's intake: songs and playlists given, read in the background
// where they may take a while, and the queue written out as a playlist.
#include <QFileInfo>
#include <QMetaObject>

#include "app/BusyIndicator.h"
#include "app/WorkerThread.h"
#include "app/queue/QueuePaths.h"
#include "app/queue/QueuePlayer.h"
#include "app/queue/SingerName.h"

using queuepaths::FileBytes;
using queuepaths::Shown;

void QueuePlayer::Open(const QStringList& paths) {
  std::vector<std::string> files;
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
    const auto current = mQueue.Current();
    const size_t place = current ? *current + 1 : added;
    mQueue.Move(added, place);
    Load(place, Start::kNowTold);
    Scan();
    return;
  }
  mOpening->Begin(QStringLiteral("Reading the songs given"));
  ++mReading;
  mLoader->Post([this, files] {
    auto read = std::make_shared<playlist::ReadResult>();
    for (const std::string& path : files) {
      if (!playlist::IsPlaylistPath(path)) {
        read->entries.push_back({path, {}, -1});
        continue;
      }
      playlist::ReadResult list = playlist::ReadM3u(path);
      read->entries.insert(read->entries.end(), list.entries.begin(), list.entries.end());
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
      if (read->entries.empty()) return;
      mSkippedInARow = 0;
      // A song playing is not cut off for the playlist: it plays on at the
      // head of the new queue and the playlist follows after the pause, as
      // any next song does (Next starts it at once). Asking instead would put
      // a question on the singer's screen while they sing.
      // The current entry is the song playing unless another is being read to replace it.
      const auto current = mQueue.Current();
      if (queuesession::Active() && current && mLoadingPath.empty()) {
        const playlist::QueuedSong playing = mQueue.At(*current);
        read->entries.insert(read->entries.begin(), {playing.path, playing.title, playing.seconds});
        Append(std::move(read->entries), true);
        mQueue.SetCurrent(0);
        Changed();
        return;
      }
      Append(std::move(read->entries), true);
      if (!queuesession::Active()) Load(0, Start::kNow);
    }, Qt::QueuedConnection);
  });
}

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

void QueuePlayer::Enqueue(const QStringList& paths, const QString& singer) {
  std::vector<playlist::Entry> entries;
  for (const QString& path : paths)
    if (!path.isEmpty()) entries.push_back({FileBytes(QFileInfo(path).absoluteFilePath()), {}, -1});
  if (!entries.empty()) Append(std::move(entries), false, SingerName(singer));
}

void QueuePlayer::Append(std::vector<playlist::Entry> entries, bool replace, const std::string& singer) {
  if (replace) Clear();
  std::vector<playlist::QueuedSong> songs;
  for (playlist::Entry& entry : entries) {
    songs.emplace_back(std::move(entry.path), std::move(entry.title), entry.seconds);
    songs.back().singer = singer;
  }
  if (!songs.empty()) mRotation.Join(singer);
  mQueue.Append(std::move(songs));
  Arrange();
  Changed();
  Scan();
}

