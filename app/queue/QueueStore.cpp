// The queue kept between runs, in settings keys beside the preferences.
#include <QSettings>

#include "app/ShellStrings.h"
#include "app/StoredValues.h"
#include "app/playlist/QueueState.h"
#include "app/queue/QueuePaths.h"
#include "app/queue/QueuePlayer.h"
#include "app/queue/SingerName.h"

using queuepaths::FileBytes;
using queuepaths::Shown;

namespace {

constexpr const char* kQueueKey = "queue";
constexpr const char* kTitlesKey = "queueTitles";  // the playlists' titles beside the paths
constexpr const char* kPositionKey = "queuePosition";
constexpr const char* kRepeatKey = "queueRepeat";
constexpr const char* kShuffleKey = "queueShuffle";
constexpr const char* kPauseKey = "queuePause";  // milliseconds
constexpr const char* kSingersKey = "queueSingers";  // who sings each song, beside the paths
constexpr const char* kRotationKey = "rotationSingers";  // in turn order
constexpr const char* kAwayKey = "rotationAway";
constexpr const char* kLastKey = "rotationLast";  // none, or the one who sang last
constexpr const char* kRotationOnKey = "rotationOn";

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

}  // namespace

void QueuePlayer::Restore(bool installCurrent) {
  const QSettings store(QSettings::NativeFormat, QSettings::UserScope, kSettingsApplication);
  playlist::QueueState state;
  for (const QString& path : store.value(kQueueKey).toStringList()) state.paths.push_back(FileBytes(path));
  for (const QString& title : store.value(kTitlesKey).toStringList()) state.titles.push_back(title.toStdString());
  for (const QString& singer : store.value(kSingersKey).toStringList()) state.singers.push_back(SingerName(singer));
  bool ok = false;
  const int position = store.value(kPositionKey).toInt(&ok);
  state.current = ok && position >= 0 && position < static_cast<int>(state.paths.size()) ? position : -1;
  const std::vector<std::string> notes = playlist::Restore(state, playlist::WhyNotASongFile, &mQueue);
  mQueue.SetRepeat(RepeatNamed(store.value(kRepeatKey).toString()));
  mQueue.SetShuffle(StoredBool(store.value(kShuffleKey), false));
  const int pause = store.value(kPauseKey).toInt(&ok);
  SetPauseMs(ok ? pause : kDefaultPauseMs);
  RestoreEvening(store);
  QStringList told;
  for (const std::string& note : notes) told.push_back(QString::fromLocal8Bit(note.c_str()));
  Note(told);
  Changed();
  Scan();
  if (const auto current = mQueue.Current(); current && installCurrent) Load(*current, Start::kNever);
}

bool QueuePlayer::Save() const {
  QSettings store(QSettings::NativeFormat, QSettings::UserScope, kSettingsApplication);
  const playlist::QueueState state = playlist::StateOf(mQueue);
  QStringList paths;
  for (const std::string& path : state.paths) paths.push_back(Shown(path));
  store.setValue(kQueueKey, paths);
  QStringList titles;
  for (const std::string& title : state.titles) titles.push_back(QString::fromStdString(title));
  store.setValue(kTitlesKey, titles);
  store.setValue(kPositionKey, state.current);
  store.setValue(kRepeatKey, QString::fromLatin1(RepeatName(mQueue.RepeatMode())));
  store.setValue(kShuffleKey, mQueue.Shuffled());
  store.setValue(kPauseKey, mPauseMs);
  QStringList singers;
  for (const std::string& singer : state.singers) singers.push_back(QString::fromStdString(singer));
  store.setValue(kSingersKey, singers);
  SaveEvening(store);
  KeepSungKeyAndTempo();
  store.sync();
  return store.status() == QSettings::NoError;
}

void QueuePlayer::SaveEvening(QSettings& store) const {
  QStringList singers, away;
  for (const evening::Singer& singer : mRotation.Singers()) {
    singers.push_back(QString::fromStdString(singer.name));
    if (singer.away) away.push_back(QString::fromStdString(singer.name));
  }
  store.setValue(kRotationKey, singers);
  store.setValue(kAwayKey, away);
  QStringList last;
  if (mRotation.LastSinger()) last.push_back(QString::fromStdString(*mRotation.LastSinger()));
  store.setValue(kLastKey, last);
  store.setValue(kRotationOnKey, mRotationOn);
}

void QueuePlayer::RestoreEvening(const QSettings& store) {
  const QStringList away = store.value(kAwayKey).toStringList();
  std::vector<evening::Singer> singers;
  for (const QString& name : store.value(kRotationKey).toStringList())
    singers.push_back({SingerName(name), away.contains(name)});
  const QStringList last = store.value(kLastKey).toStringList();
  mRotation.Restore(std::move(singers), last.isEmpty() ? std::nullopt : std::optional(SingerName(last.first())));
  // A queue stored before singers were kept: its songs join in their order.
  for (size_t i = 0; i < mQueue.Size(); ++i) mRotation.Join(mQueue.At(i).singer);
  mRotationOn = StoredBool(store.value(kRotationOnKey), true);
  Arrange();
}
