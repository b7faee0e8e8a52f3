#pragma once
// The break music's playlist: chosen in the Queue window, remembered.
#include <QString>

class BreakMusic;
class QPushButton;
class QWidget;

/// The playlist stored for break music; empty for none.
QString StoredBreakPlaylist();
/// Stores path (empty: none); false when the settings file cannot be written.
bool StoreBreakPlaylist(const QString& path);

/// The "Break music" button: a menu to choose a playlist or none; the choice
/// goes to music at once and is stored. Its text names the playlist chosen.
QPushButton* MakeBreakMusicButton(QWidget* parent, BreakMusic& music);
