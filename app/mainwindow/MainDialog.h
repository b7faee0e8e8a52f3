#pragma once
// The main window: Open, About, Karaoke and Font on the left, the line of text
// (output in use, then the song's path) and the transport with its position
// slider on the right. Its controls are named "ctl<id>" after their ids.
#include <atomic>
#include <cstdint>

#include <QWidget>

#include "app/WindowActions.h"
#include "platform/LBroadcaster.h"

class ControlsRow;
class PathLine;
class QLabel;
class QSlider;

/// The ids of the main window's controls, its layout's numbers.
namespace MainControl {
inline constexpr int kPlay = 101, kStop = 102, kLine = 103, kPause = 105, kSlider = 106;
inline constexpr int kOpen = 201, kTopFrame = 202, kAbout = 203, kKaraoke = 204, kFont = 205, kTransportFrame = 206;
}  // namespace MainControl

class MainDialog : public QWidget, public LListener {
 public:
  /// Builds the window from its layout in dialog units; not shown yet. Its
  /// Open button, drops, recent songs and controls row run actions.
  explicit MainDialog(WindowActions actions);

  /// Shows text, as plain text, on line 103.
  void SetLine(const QString& text);
  /// Shows the song's path on line 103, its start dropped when the path is
  /// too long, the whole path as the line's tooltip.
  void SetSongPath(const QString& path);
  /// Names the song in the window title ("Yesterday — Tovel's MIDI Player").
  void SetSongTitle(const QString& title);
  /// The text of line 103, whole.
  QString Line() const;

  /// Takes a new position and length for the slider from any thread. The
  /// slider is moved on this window's thread; at most one move is queued at a
  /// time, and it shows the latest values given. Values the slider already
  /// shows are not queued again, unless the user has moved the slider since.
  /// While a song runs, a new position is queued only when it moves the thumb
  /// by a pixel, and not within 40 ms of the last, or when it is in another
  /// whole second of song time than the one shown (the time played moves on
  /// each second of the song). Never waits.
  void PostProgress(int32_t position, int32_t length);
  /// The engine's position and length, and the times of the song it holds,
  /// shown anew (a song installed, not started, shows its own length even
  /// when the values are those of the song before). This window's thread.
  void RefreshProgress();

  /// The control with the given id, or nil.
  QWidget* Control(int id) const;

  /// A change of the engine's state (a song's own end on the background
  /// thread, a seek that resumes a pause) brings the buttons up to date, and
  /// a change of key or tempo the controls row, on this window's thread.
  /// Never waits.
  void ListenToMessage(int32_t inMessage, void* ioParam) override;

 protected:
  /// Closing asks the program to end (the window stays until shutdown).
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void Command(int id);
  void ShowProgress();
  void ShowTimes();

  WindowActions mActions;
  PathLine* mLine;
  ControlsRow* mControls;
  QSlider* mSlider;
  QLabel* mElapsed;
  QLabel* mTotal;
  std::atomic<bool> mProgressQueued{false};
  std::atomic<int32_t> mPosition{0};
  std::atomic<int32_t> mLength{0};
  std::atomic<bool> mSliderShowsLatest{false};  // false: the next values are queued
  // The thumb's pixel last posted and when, for the updates while a song runs.
  static constexpr int64_t kMinProgressIntervalMs = 40;
  int mSliderSpan = 0;  // pixels; the slider's size is fixed
  std::atomic<int> mShownPixel{-1};
  std::atomic<int64_t> mLastPostMs{0};
  std::atomic<int64_t> mShownSecond{-1};  // of song time, as last posted; -1 for none
};

/// dlg's buttons: Play enabled exactly with a playable song that is not
/// playing, Stop and Pause exactly while playing (paused too); Pause reads
/// "Continue" while paused. Nothing for a nil dlg or before the karaoke
/// window exists; 'nilP' when a button is missing.
void AdjustButtons(MainDialog* dlg);
/// One slider update from the background thread: nothing while the user drags
/// the thumb, else the engine's position and length go to dlg's slider
/// (queued, see MainDialog::PostProgress). 'nilP' for a nil dlg.
void AdjustProgressScroll(MainDialog* dlg);
