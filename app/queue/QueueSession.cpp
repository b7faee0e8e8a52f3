/*
 * Takes a song from its file to the player session and brings the session's stops back to the
 * queue. A song passes through Read, which opens and prepares it, then Install, which hands it to
 * gSession with starting refused, then Play, which starts it once the sound is ready. ReadFacts
 * opens the same file on a path of its own and leaves gSession alone. The calls that do use
 * gSession have an answer for when there is none.
 */
#include "app/queue/QueueSession.h"

#include <algorithm>
#include <limits>

#include <QFile>
#include <QMetaObject>

#include <QFileInfo>

#include "app/mainwindow/ClockText.h"
#include "app/karaokewindow/LyricsEncodingMenu.h"
#include "app/ShellGlobals.h"
#include "app/sound/SongLevel.h"
#include "app/SongTitle.h"
#include "app/sound/SoundLoader.h"
#include "app/SongViews.h"
#include "engine/MIDIPlayerEngine.h"
#include "karaoke/DisplayText.h"
#include "library/SongNaming.h"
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
  // prepared is moved into the session, so the caller has nothing left to try again with if
  // opening fails.
  const OpenResult installed = gSession->Play(std::move(prepared), path.c_str(), steps);
  ShowOpenResult(installed, shownPath);
  if (!installed.opened) *whyNot = QString::fromLocal8Bit(installed.error);
  return installed.opened;
}

void Play() {
  if (gSession && SoundReadyToPlay()) gSession->Start();
  ShowSongButtons();
}

bool Active() { return gSession && gSession->Active(); }

// The position counts at normal tempo, so the rest is scaled by it: 90,000,000 us left at 150
// percent is 90,000 ms * 100 / 150 = 60,000 ms. The tempo is held to at least 1 against a division
// by zero, and a position past the end gives 0.
std::optional<int64_t> MsLeft() {
  int64_t posUs = 0, lengthUs = 0;
  if (!gSession || !gSession->PositionUs(&posUs, &lengthUs)) return std::nullopt;
  const int tempo = std::max<int>(1, gSession->TempoScale());
  return std::max<int64_t>(0, lengthUs - posUs) / 1000 * 100 / tempo;
}

std::pair<int, int> KeyAndTempo() {
  if (!gSession) return {0, kTempoScaleNormal};
  return {gSession->Key(), gSession->TempoScale()};
}

void SetKeyAndTempo(int key, int tempo) {
  if (!gSession) return;
  gSession->SetKey(static_cast<int16_t>(key));
  gSession->SetTempoScale(static_cast<int16_t>(tempo));
}

SongFacts ReadFacts(const std::string& path, std::optional<TextEncoding> chosen) {
  // Read only: the list needs no chase index.
  OpenedSong read = OpenSongToPlay(path.c_str());
  SongFacts facts;
  // A song queued is measured now, so that it starts at its own level.
  if (read.song) RequestSongLoudness(path);
  // On failure only whyNot is filled; seconds and lengthMs keep their -1, which means unknown.
  if (!read.song) {
    facts.whyNot = QString::fromLocal8Bit(read.error);
    return facts;
  }
  UHandle text;
  KarTitles titles;
  LoadLyricsText(read.song.get(), &text, &titles);
  const QString shownPath = QFile::decodeName(path.c_str());
  const TextEncoding encoding = SongTextEncoding(chosen, read.song.get());
  facts.karaokeTitle = SongKaraokeTitle(titles, encoding);
  SongNameSources names;
  // The titles are decoded in the encoding used for the karaoke title, so that the artist and the
  // title agree.
  for (int16_t t = 0; t < titles.numTitles; ++t)
    names.karTitles.push_back(DecodeSongText(titles.titles[t].Chars(), titles.titles[t].Length(), encoding).toStdString());
  names.fileName = QFileInfo(shownPath).fileName().toStdString();
  facts.artist = QString::fromStdString(NameSong(names).artist);
  const int64_t endNs = TempoMap(*read.song).EndNs();
  // The 64-bit seconds are capped before they are narrowed to int, so that an extreme length
  // cannot wrap to a negative one.
  facts.seconds = static_cast<int>(std::min<int64_t>(SongLengthSeconds(endNs), std::numeric_limits<int>::max()));
  facts.lengthMs = endNs / 1'000'000;
  return facts;
}

std::function<void(StopReason)> StopHook(QObject* context, std::function<void()> onEnd,
                                         std::function<void(StopReason)> onStop) {
  return [context, onEnd = std::move(onEnd), onStop = std::move(onStop)](StopReason reason) {
    switch (reason) {
      case StopReason::kUserStop:
      case StopReason::kNewSong: onStop(reason); break;
      case StopReason::kOutputLost:
        // The posted call carries its own copy of onStop, since it runs after this function has
        // returned.
        QMetaObject::invokeMethod(context, [onStop] { onStop(StopReason::kOutputLost); }, Qt::QueuedConnection);
        break;
      case StopReason::kSongEnd: QMetaObject::invokeMethod(context, onEnd, Qt::QueuedConnection); break;
    }
  };
}

}  // namespace queuesession
