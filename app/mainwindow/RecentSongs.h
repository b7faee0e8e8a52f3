#pragma once
// The songs opened lately, remembered between runs in the key "recentFiles"
// beside the preferences record: the Open dialog starts in the folder of the
// last one, and the Open button's menu (right click) offers them again.
#include <functional>

#include <QStringList>

class QMenu;
class QWidget;

/// Puts path first in the list (once) and stores the list; the oldest fall
/// off past the setting's count (settings::kRecentSongs).
void RememberSong(const QString& path);
/// The stored list, the latest first.
QStringList RecentSongs();
/// The folder of the latest song; empty when none is remembered.
QString LastSongFolder();
/// A menu of the recent songs, each calling open with its path; one disabled
/// entry when there are none. Owned by the caller.
QMenu* RecentSongsMenu(QWidget* parent, const std::function<void(const QString& path)>& open);
