// The queue kept between runs, in settings keys beside the preferences.
#include <QSettings>

#include "app/ShellStrings.h"
#include "app/StoredValues.h"
#include "app/playlist/QueueState.h"
#include "app/queue/QueuePaths.h"
#include "app/queue/QueuePlayer.h"

using queuepaths::FileBytes;
using queuepaths::Shown;

namespace {

constexpr const char* kQueueKey = "queue";
constexpr const char* kTitlesKey = "queueTitles";  // the playlists' titles beside the paths
constexpr const char* kPositionKey = "queuePosition";
constexpr const char* kRepeatKey = "queueRepeat";
constexpr const char* kShuffleKey = "queueShuffle";
constexpr const char* kPauseKey = "queuePause";  // milliseconds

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
  bool ok = false;
  const int position = store.value(kPositionKey).toInt(&ok);
  state.current = ok && position >= 0 && position < static_cast<int>(state.paths.size()) ? position : -1;
  const std::vector<std::string> notes = playlist::Restore(state, playlist::WhyNotASongFile, &mQueue);
  mQueue.SetRepeat(RepeatNamed(store.value(kRepeatKey).toString()));
  mQueue.SetShuffle(StoredBool(store.value(kShuffleKey), false));
  const int pause = store.value(kPauseKey).toInt(&ok);
  SetPauseMs(ok ? pause : kDefaultPauseMs);
  QStringList told;
  for (const std::string& note : notes) told.push_back(QString::fromLocal8Bit(note.c_str()));
  Note(told);
  Tell([](const QueueWatcher& w) {
    if (w.changed) w.changed();
  });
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
  store.sync();
  return store.status() == QSettings::NoError;
}
