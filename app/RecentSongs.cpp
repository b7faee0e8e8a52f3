/*
 * Keeps the song paths, newest first, in the user's settings and builds a menu from them. Nothing
 * is cached: each call reads the stored list again, so a song just remembered shows in the next
 * menu built, not in one already made.
 */
#include "app/RecentSongs.h"

#include <QFileInfo>
#include <QMenu>
#include <QSettings>

#include "app/PlainText.h"
#include "app/SettingsTrouble.h"
#include "app/ShellStrings.h"

namespace {
constexpr const char* kRecentKey = "recentFiles";
}  // namespace

void RememberSong(const QString& path) {
  QStringList list = RecentSongs();
  // Removing the path first moves a known song to the front without a duplicate: A, B, C with C
  // remembered becomes C, A, B.
  list.removeAll(path);
  list.prepend(path);
  while (list.size() > kMaxRecentSongs) list.removeLast();
  QSettings store(QSettings::NativeFormat, QSettings::UserScope, kSettingsApplication);
  store.setValue(kRecentKey, list);
  // Forces the write now, as status() shows a failed write only once it has been tried.
  store.sync();
  if (store.status() != QSettings::NoError) TellSettingsNotStored();
}

QStringList RecentSongs() {
  const QSettings store(QSettings::NativeFormat, QSettings::UserScope, kSettingsApplication);
  return store.value(kRecentKey).toStringList().mid(0, kMaxRecentSongs);
}

QString LastSongFolder() {
  const QStringList list = RecentSongs();
  return list.isEmpty() ? QString() : QFileInfo(list.first()).absolutePath();
}

QMenu* RecentSongsMenu(QWidget* parent, const std::function<void(const QString& path)>& open) {
  auto* menu = new QMenu(parent);
  const QStringList list = RecentSongs();
  if (list.isEmpty()) menu->addAction(QStringLiteral("(no recent songs)"))->setEnabled(false);
  for (const QString& path : list) {
    QAction* entry = menu->addAction(PlainMenuText(QFileInfo(path).fileName()));
    entry->setToolTip(PlainToolTip(path));
    QObject::connect(entry, &QAction::triggered, menu, [path, open] { open(path); });
  }
  menu->setToolTipsVisible(true);
  return menu;
}
