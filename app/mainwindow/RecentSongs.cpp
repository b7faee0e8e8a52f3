/*
 * Works from the stored song list, read afresh on each call, so no copy is held between calls. The
 * folder and the menu are derived from that list.
 */
#include "app/mainwindow/RecentSongs.h"

#include <QFileInfo>
#include <QMenu>

#include "app/PlainText.h"
#include "app/settings/SettingKeys.h"
#include "app/settings/SettingsTrouble.h"

void RememberSong(const QString& path) {
  QStringList list = RecentSongs();
  // Removing first keeps the path listed once: A, B, C with C opened again becomes C, A, B.
  list.removeAll(path);
  list.prepend(path);
  SettingsStore store;
  store.Write(settings::kRecentSongs, list);
  if (!store.Save()) TellSettingsNotStored();
}

QStringList RecentSongs() { return SettingsStore().Read(settings::kRecentSongs); }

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
    // Both are captured by value, since the list is gone once the menu is returned.
    QObject::connect(entry, &QAction::triggered, menu, [path, open] { open(path); });
  }
  menu->setToolTipsVisible(true);
  return menu;
}
