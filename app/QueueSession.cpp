#include "app/QueueSession.h"

#include <algorithm>
#include <limits>

#include <QCoreApplication>
#include <QFile>
#include <QMetaObject>
#include <QThread>

#include "app/ClockText.h"
#include "app/LyricsEncodingMenu.h"
#include "app/ShellGlobals.h"
#include "app/SongLevel.h"
#include "app/SongTitle.h"
#include "app/SoundLoader.h"
#include "app/StartWithFile.h"
#include "engine/MIDIPlayerEngine.h"
#include "lyrics/KarLyrics.h"
#include "lyrics/LyricsEncoding.h"
#include "session/PlayerSession.h"
#include "session/SongOpen.h"
#include "song/IndSong.h"
#include "song/TempoMap.h"

namespace queuesession {

SongToPlay Read(const std::string& path) {
  RequestSongLoudness(path);
  OpenedSong opened = OpenSongToPlay(path.c_str());
  return {PrepareSong(std::move(opened.song)), QString::fromLocal8Bit(opened.error)};
}

bool Install(const std::string& path, PreparedSong prepared, QString* whyNot) {
  if (!gSession) return false;
  const QString shownPath = QFile::decodeName(path.c_str());
  OpenSteps steps = OpenedSongSteps(shownPath);
  steps.mayStart = [] { return false; };  // the queue starts it, now or after the pause
  const OpenResult installed = gSession->Play(std::move(prepared), path.c_str(), steps);
  ShowOpenResult(installed, shownPath);
  if (!installed.opened) *whyNot = QString::fromLocal8Bit(installed.error);
  return installed.opened;
}

void Play() {
  if (SoundReadyToPlay()) MIDIPlayer_StartPlay();
  ShowSongButtons();
}

bool Active() { return MIDIPlayer_Active() != 0; }

SongFacts ReadFacts(const std::string& path) {
  // Read only: the list needs no chase index.
  OpenedSong read = OpenSongToPlay(path.c_str());
  SongFacts facts;
  // A song queued is measured now, so that it starts at its own level.
  if (read.song) RequestSongLoudness(path);
  if (!read.song) {
    facts.whyNot = QString::fromLocal8Bit(read.error);
    return facts;
  }
  UHandle text;
  KarTitles titles;
  LoadLyricsText(read.song.get(), &text, &titles);
  const QString shownPath = QFile::decodeName(path.c_str());
  facts.karaokeTitle = SongKaraokeTitle(titles, SongTextEncoding(EncodingChosenFor(shownPath), read.song.get()));
  facts.seconds = static_cast<int>(
      std::min<int64_t>(SongLengthSeconds(TempoMap(*read.song).EndNs()), std::numeric_limits<int>::max()));
  return facts;
}

StopWatch::StopWatch(QObject* context, std::function<void()> onStop)
    : mContext(context), mOnStop(std::move(onStop)) {}

void StopWatch::ListenToMessage(int32_t message, void*) {
  if (message != msg_PlayerStopped) return;
  // Every stop but a song's own end and a lost output's is made on the
  // user-interface thread, and is told at once, so that the queue knows a stop
  // it made itself. A song's own end comes through SongEndHook instead.
  if (QThread::currentThread() == QCoreApplication::instance()->thread()) {
    mOnStop();
    return;
  }
  if (MIDIPlayer_OutputLost()) QMetaObject::invokeMethod(mContext, mOnStop, Qt::QueuedConnection);
}

std::function<void()> SongEndHook(QObject* context, std::function<void()> onEnd) {
  return [context, onEnd] { QMetaObject::invokeMethod(context, onEnd, Qt::QueuedConnection); };
}

}  // namespace queuesession
