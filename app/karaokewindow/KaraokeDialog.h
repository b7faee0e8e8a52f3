#pragma once
// The karaoke window: resizable, filled by the lyrics control "ctl104" in
// which the karaoke display writes, with the note bars (app/karaokewindow/NoteBars.h) in the
// lower fifth under it while they show. Closing it only hides it.
#include <QWidget>

#include "app/WindowActions.h"

class NoteBars;
class QTextEdit;

class KaraokeDialog : public QWidget {
 public:
  /// Builds the window at its template position and size; not shown yet.
  /// Files dropped on it go to actions.openSongs.
  explicit KaraokeDialog(WindowActions actions);

  /// The lyrics control (id 104); owned by the window.
  QTextEdit* LyricsControl() const { return mLyrics; }
  /// The note bars' strip; owned by the window.
  NoteBars* NoteBarsStrip() const { return mNoteBars; }
  /// Shows the window, restored if minimised, above the others and active.
  void ShowInFront();
  /// Makes the lyrics control fill a client area of the given size, less the
  /// note bars' band when they show.
  void AdjustKarSize(int width, int height);

 protected:
  /// Hides the window; the Karaoke button shows it again.
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  WindowActions mActions;
  QTextEdit* mLyrics;
  NoteBars* mNoteBars;
};
