#pragma once
// The Library window: a search field with the focus, the songs found (title,
// artist, length, a mark for words, language, folder); Enter or a
// double-click plays a song now, Ctrl+Enter (or the right-click menu) puts it
// in the queue, "Add for singer…" for a singer; "Random song" plays one with
// words; the library's folders with Add, Remove and Rescan, and a scan's
// progress with Cancel. Made hidden at start-up, shown with L.
#include <QTimer>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTreeWidget;
class QueuePlayer;
class SongLibrary;

class LibraryWindow : public QWidget {
 public:
  LibraryWindow(SongLibrary* library, QueuePlayer* player);
  ~LibraryWindow() override;

  /// Shown in front with the search field's text selected.
  void ShowInFront();
  /// For tests.
  QLineEdit* Search() const { return mSearch; }
  QTreeWidget* Results() const { return mResults; }
  QString NoteText() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Find();
  void PlayChosen();
  void QueueChosen();
  void QueueForSinger();
  void PlayRandom();
  QString ChosenPath() const;
  void AddFolder();
  void RemoveFolder();
  void Rescan();
  void ShowFolders();
  void ShowScan();
  void Note(const QString& text);

  SongLibrary* mLibrary;
  QueuePlayer* mPlayer;
  QLineEdit* mSearch;
  QCheckBox* mWordsOnly;
  QComboBox* mLanguage;
  QTreeWidget* mResults;
  QListWidget* mFolders;
  QPushButton* mRemove;
  QPushButton* mRescan;
  QProgressBar* mProgress;
  QLabel* mCounts;
  QPushButton* mCancel;
  QLabel* mNote;
  QTimer mScanWatch;
  int mScansShown = 0;  // the scanner's Ended() when the last scan's end was shown
};

