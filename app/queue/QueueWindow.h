#pragma once
// The Queue window: the queue's songs with their titles and lengths, the
// current one marked; a double-click plays one, a drag reorders, Delete
// removes; Previous and Next, repeat, shuffle, the pause between songs, and
// playlists opened and saved. With singers: who sings each song and when it
// is expected to start, the singers in their turn order (moved, away or back,
// removed), and the songs they sang before. Made hidden at start-up, shown with Q.
#include <vector>

#include <QPointer>
#include <QTimer>
#include <QStringList>
#include <QWidget>

#include "app/WindowActions.h"

class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class QSpinBox;
class QTreeView;
class QueuePlayer;
class QueueModel;

class QueueWindow : public QWidget {
 public:
  explicit QueueWindow(QueuePlayer* player);

  /// Shown in front (also when it was closed or minimised).
  void ShowInFront();
  /// Its first show puts it where it covers none of windows that are shown
  /// (frames included), nearest the first of them, narrower when only that
  /// finds room; else clear of the others but the first, nearest the second
  /// (the lyrics before the main window); else over the first.
  void PlaceClearOf(std::vector<QPointer<QWidget>> windows);
  /// The list of songs, for tests.
  QTreeView* List() const { return mList; }
  /// The note line under the list: the last event's note, or their count and
  /// the first (its tooltip lists them all).
  QString NoteText() const;
  /// Asks for a playlist to open in place of the queue, or where to save it.
  void OpenPlaylistDialog();
  void SavePlaylistDialog();
  /// The singers in turn order, for tests; each item's data (Qt::UserRole) is the name.
  QListWidget* Singers() const { return mSingers; }
  /// Asks who sings the selected songs.
  void SingerDialog();
  /// The songs the singers sang, in a window of their own.
  void ShowHistory();
  /// Puts control at the end of the playlist buttons' row (a feature's own).
  void AddPlaylistControl(QWidget* control);
  /// Puts panel under the note line (a feature's own).
  void AddPanel(QWidget* panel);

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void Refresh();
  void ShowNotes(const QStringList& notes);
  void ShowSingers();
  QString ChosenSinger() const;

  QueuePlayer* mPlayer;
  QueueModel* mModel;
  QTreeView* mList;
  QComboBox* mRepeat;
  QCheckBox* mShuffle;
  QSpinBox* mPause;
  QLabel* mNote;
  QListWidget* mSingers;
  QCheckBox* mRotation;
  QPushButton* mAway;
  QTimer* mClock;  // the start times move on with the clock
  QHBoxLayout* mFiles;
  bool mPlaced = false;
  std::vector<QPointer<QWidget>> mKeepClearOf;
};

/// Puts the Queue window and the playlist dialogs (those of actions) at the
/// top of menu (the Open button's right-click menu).
void AddQueueItems(QMenu* menu, const WindowActions& actions);
