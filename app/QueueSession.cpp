#include "app/QueueSession.h"

#include <QCoreApplication>
#include <QFile>
#include <QMetaObject>
#include <QThread>

#include "app/SongTitle.h"
#include "engine/MIDIPlayerEngine.h"
#include "karaoke/KarLyrics.h"
#include "song/IndSong.h"
#include "song/TempoMap.h"

namespace queuesession {

SongToPlay Read(const std::string& path) { return ReadSongToPlay(path.c_str()); }

bool Install(const std::string& path, std::unique_ptr<IndSong> song, QString* whyNot) {
  return InstallSong(path.c_str(), std::move(song), whyNot);
}

void Play() { PlayInstalledSong(); }

bool Active() { return MIDIPlayer_Active() != 0; }

SongFacts ReadFacts(const std::string& path) {
  SongToPlay read = ReadSongToPlay(path.c_str());
  SongFacts facts;
  if (!read.song) {
    facts.whyNot = read.whyNot;
    return facts;
  }
  UHandle text;
  KarTitles titles;
  LoadLyricsText(read.song.get(), &text, &titles);
  facts.title = SongDisplayTitle(titles, QFile::decodeName(path.c_str()));
  // Rounded up, so that a song of a few notes is not "0:00".
  facts.seconds = static_cast<int>((TempoMap(*read.song).EndNs() + 999'999'999) / 1'000'000'000);
  return facts;
}

EndWatch::EndWatch(QObject* context, std::function<void(bool)> onStop)
    : mContext(context), mOnStop(std::move(onStop)) {}

void EndWatch::ListenToMessage(int32_t message, void*) {
  if (message != msg_PlayerStopped) return;
  // The engine stops a song at its end on the background thread; every other
  // stop (the user's, a new song's) is made on the user-interface thread. A
  // lost output also stops it there, and is no end to play on from.
  // Those are told at once, so that the queue knows a stop it made itself.
  if (QThread::currentThread() == QCoreApplication::instance()->thread()) {
    mOnStop(false);
    return;
  }
  const bool ownEnd = !MIDIPlayer_OutputLost();
  QMetaObject::invokeMethod(mContext, [this, ownEnd] { mOnStop(ownEnd); }, Qt::QueuedConnection);
}

}  // namespace queuesession
