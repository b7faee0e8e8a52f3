// The queue kept between runs, in settings keys beside the preferences.
#include "playlist/QueueState.h"
#include "app/queue/QueuePaths.h"
#include "app/queue/QueuePlayer.h"
#include "app/queue/SingerName.h"
#include "app/settings/SettingKeys.h"

using queuepaths::FileBytes;
using queuepaths::Shown;

namespace {

// The mode is stored as a word, so the stored setting does not depend on the enumerators' numbers.
const char* RepeatName(playlist::Repeat repeat) {
  switch (repeat) {
    case playlist::Repeat::Queue: return "queue";
    case playlist::Repeat::Song: return "song";
    case playlist::Repeat::Off: break;
  }
  return "off";
}

// The inverse of RepeatName. An empty or unknown word gives Off.
playlist::Repeat RepeatNamed(const QString& name) {
  if (name == QLatin1String("queue")) return playlist::Repeat::Queue;
  if (name == QLatin1String("song")) return playlist::Repeat::Song;
  return playlist::Repeat::Off;
}

}  // namespace

// Rebuilds the queue first, then what depends on it: RestoreEvening walks the restored songs for
// their singers, and Scan looks for the songs not yet read. The current song is loaded last, with
// Start::kNever, and only if the caller asks for it.
void QueuePlayer::Restore(bool installCurrent) {
  const SettingsStore store;
  playlist::QueueState state;
  for (const QString& path : store.Read(settings::kQueue)) state.paths.push_back(FileBytes(path));
  for (const QString& title : store.Read(settings::kQueueTitles)) state.titles.push_back(title.toStdString());
  for (const QString& singer : store.Read(settings::kQueueSingers)) state.singers.push_back(SingerName(singer));
  const int position = store.Read(settings::kQueuePosition);
  // A position past the stored paths becomes -1, no current song: with 5 paths 4 is kept and 5 is
  // not. The size is cast to int because a stored -1 compared as unsigned would look huge.
  state.current = position < static_cast<int>(state.paths.size()) ? position : -1;
  const std::vector<std::string> notes = playlist::Restore(state, playlist::WhyNotASongFile, &mQueue);
  mQueue.SetRepeat(RepeatNamed(store.Read(settings::kQueueRepeat)));
  mQueue.SetShuffle(store.Read(settings::kQueueShuffle));
  SetPauseMs(store.Read(settings::kQueuePause));
  RestoreEvening(store);
  QStringList told;
  for (const std::string& note : notes) told.push_back(QString::fromLocal8Bit(note.c_str()));
  Note(told);
  Changed();
  Scan();
  if (const auto current = mQueue.Current(); current && installCurrent) Load(*current, Start::kNever);
}

// Writes into one local store, whose Save at the end decides the result. Keys written here must
// match those Restore reads, and paths pass through Shown as Restore passes them through
// FileBytes.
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
  QStringList singers;
  for (const std::string& singer : state.singers) singers.push_back(QString::fromStdString(singer));
  store.Write(settings::kQueueSingers, singers);
  SaveEvening(store);
  KeepSungKeyAndTempo();
  return store.Save();
}

// Singers are stored in rotation order, and those away are named again in a second list: Ann
// present and Bo away give "Ann, Bo" and "Bo".
void QueuePlayer::SaveEvening(SettingsStore& store) const {
  QStringList singers, away;
  for (const evening::Singer& singer : mRotation.Singers()) {
    singers.push_back(QString::fromStdString(singer.name));
    if (singer.away) away.push_back(QString::fromStdString(singer.name));
  }
  store.Write(settings::kRotationSingers, singers);
  store.Write(settings::kRotationAway, away);
  // A list of no or one name, so that having no last singer stays distinct from a singer whose
  // name is empty.
  QStringList last;
  if (mRotation.LastSinger()) last.push_back(QString::fromStdString(*mRotation.LastSinger()));
  store.Write(settings::kRotationLast, last);
  store.Write(settings::kRotationOn, mRotationOn);
}

// Needs mQueue already restored, because the songs' singers join the rotation here. Names are
// looked up in the away list as they were stored, before SingerName is applied.
void QueuePlayer::RestoreEvening(const SettingsStore& store) {
  const QStringList away = store.Read(settings::kRotationAway);
  std::vector<evening::Singer> singers;
  for (const QString& name : store.Read(settings::kRotationSingers))
    singers.push_back({SingerName(name), away.contains(name)});
  const QStringList last = store.Read(settings::kRotationLast);
  mRotation.Restore(std::move(singers), last.isEmpty() ? std::nullopt : std::optional(SingerName(last.first())));
  // A queue stored before singers were kept: its songs join in their order.
  for (size_t i = 0; i < mQueue.Size(); ++i) mRotation.Join(mQueue.At(i).singer);
  // Set before Arrange, which comes last so that it finds the singers, the last singer and the
  // switch all restored.
  mRotationOn = store.Read(settings::kRotationOn);
  Arrange();
}
