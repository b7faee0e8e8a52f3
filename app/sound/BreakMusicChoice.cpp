/*
 * Stores the break music's playlist path and builds the button that picks it. Both menu entries
 * end in one lambda, which passes the path to the player, updates the button and stores the
 * setting, with an empty path standing for no break music.
 */
#include "app/sound/BreakMusicChoice.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QPushButton>

#include "app/mainwindow/RecentSongs.h"
#include "app/settings/SettingKeys.h"
#include "app/settings/SettingsTrouble.h"
#include "breakmusic/BreakMusic.h"

namespace {

void ShowChoice(QPushButton* button, const QString& path) {
  // completeBaseName() drops only the last suffix: "party.mix.m3u" is shown as "party.mix".
  button->setText(path.isEmpty() ? QStringLiteral("Break music ...")
                                 : QStringLiteral("Break music: %1").arg(QFileInfo(path).completeBaseName()));
  button->setToolTip(path.isEmpty()
                         ? QStringLiteral("A playlist that plays quietly in the pauses between songs")
                         : QStringLiteral("Plays quietly in the pauses between songs: %1").arg(path));
}

}  // namespace

QString StoredBreakPlaylist() { return SettingsStore().Read(settings::kBreakPlaylist); }

bool StoreBreakPlaylist(const QString& path) {
  SettingsStore store;
  store.Write(settings::kBreakPlaylist, path);
  return store.Save();
}

QPushButton* MakeBreakMusicButton(QWidget* parent, BreakMusic& music) {
  auto* button = new QPushButton(parent);
  button->setObjectName(QStringLiteral("breakMusic"));
  // Shows the playlist music has now, not the stored one.
  ShowChoice(button, QFile::decodeName(music.Playlist().c_str()));
  auto* menu = new QMenu(button);
  // music is held by reference and must outlive the button.
  const auto choose = [button, &music](const QString& path) {
    music.SetPlaylist(QFile::encodeName(path).toStdString());
    if (path.isEmpty()) music.FadeOut();  // also the break playing now
    ShowChoice(button, path);
    // When storing fails the choice still holds for this run; the user is only told.
    if (!StoreBreakPlaylist(path)) TellSettingsNotStored();
  };
  QAction* pick = menu->addAction(QStringLiteral("Choose playlist ..."));
  pick->setObjectName(QStringLiteral("chooseBreakPlaylist"));
  QObject::connect(pick, &QAction::triggered, button, [button, choose] {
    const QString path = QFileDialog::getOpenFileName(button->window(), QStringLiteral("Break music"),
                                                      LastSongFolder(),
                                                      QStringLiteral("Playlists (*.m3u *.m3u8);;All files (*)"));
    // A cancelled dialog gives an empty path, which choose would take as no break music.
    if (!path.isEmpty()) choose(path);
  });
  QAction* none = menu->addAction(QStringLiteral("No break music"));
  none->setObjectName(QStringLiteral("noBreakMusic"));
  QObject::connect(none, &QAction::triggered, button, [choose] { choose({}); });
  button->setMenu(menu);
  return button;
}
