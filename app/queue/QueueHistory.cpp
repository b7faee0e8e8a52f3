// The singers' history seen from the queue: each song a singer starts is
// written down with its key and tempo, kept as changed while it plays, and a
// song queued again for the same singer starts at what they sang it at.
#include <ctime>

#include <QMessageBox>

#include "app/library/SongMemory.h"
#include "app/queue/QueuePlayer.h"
#include "app/queue/QueueSession.h"
#include "library/LibraryDb.h"

void QueuePlayer::Started(size_t index) {
  Tell([&](const QueueWatcher& w) {
    if (w.started) w.started(index);
  });
  const playlist::QueuedSong& song = mQueue.At(index);
  if (!mHistory || song.singer.empty()) return;
  const auto [key, tempo] = queuesession::KeyAndTempo();
  try {
    mSungId = mHistory->AddSung({0, song.singer, song.path, TitleOf(index).toStdString(),
                                 static_cast<int64_t>(std::time(nullptr)), key, tempo});
  } catch (const LibraryError&) {
    mSungId = 0;  // not written down: the song plays on
  }
}

void QueuePlayer::UseSingersKeyAndTempo(size_t index) {
  const playlist::QueuedSong& song = mQueue.At(index);
  if (!mHistory || song.singer.empty()) return;
  std::optional<SungSong> before;
  try {
    before = mHistory->LastSung(song.singer, song.path);
  } catch (const LibraryError&) {
    return;
  }
  if (!before) return;
  // The singer's own choice stands above what the song remembers for anyone.
  if (QMessageBox* offer = KeyAndTempoOffer()) offer->close();
  queuesession::SetKeyAndTempo(before->key, before->tempo);
}

void QueuePlayer::KeepSungKeyAndTempo() const {
  if (!mHistory || mSungId == 0) return;
  const auto [key, tempo] = queuesession::KeyAndTempo();
  try {
    mHistory->SetSungKeyAndTempo(mSungId, key, tempo);
  } catch (const LibraryError&) {
    // The start's key and tempo stay written down.
  }
}
