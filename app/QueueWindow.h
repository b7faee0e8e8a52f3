#pragma once
// The Queue window: the queue's songs with their titles and lengths, the
// current one marked; a double-click plays one, a drag reorders, Delete
// removes; Previous and Next, repeat, shuffle, the pause between songs, and
// playlists opened and saved. Made hidden at start-up, shown with Q.
#include <vector>

#include <QPointer>
#include <QStringList>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QMenu;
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
  /// Puts control at the end of the playlist buttons' row (a feature's own).
  void AddPlaylistControl(QWidget* control);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Refresh();
  void ShowNotes(const QStringList& notes);

  QueuePlayer* mPlayer;
  QueueModel* mModel;
  QTreeView* mList;
  QComboBox* mRepeat;
  QCheckBox* mShuffle;
  QSpinBox* mPause;
  QLabel* mNote;
  QHBoxLayout* mFiles;
  bool mPlaced = false;
  std::vector<QPointer<QWidget>> mKeepClearOf;
};

/// The Queue window; made with the other windows, nil after shutdown.
extern QueueWindow* gQueueWindow;

/// Shows the Queue window in front.
void ShowQueueWindow();
/// The queue's next and previous song (Page Down, Page Up).
void PlayNextInQueue();
void PlayPreviousInQueue();
/// Puts the Queue window and the playlist dialogs at the top of menu (the
/// Open button's right-click menu).
void AddQueueItems(QMenu* menu);
