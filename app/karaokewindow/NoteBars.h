#pragma once
// The note bars: a strip under the lyrics in the karaoke window drawing the
// melody's notes of the line being sung as bars on a pitch scale (moved by the
// Key control), each syllable under its note and a line at the current instant
// moving with the music. Shown when the song has a melody, unless the user hid
// it from the lyrics' menu ("Note bars", remembered under the settings key
// "karaokeNoteBars"). It repaints on the user-interface thread, at most
// kNoteBarsFps times a second and only the columns that changed while the line
// and key stay. While the singer is scored (app/singing/VoiceScoring.h) it also draws
// the voice's pitch of the last second over the bars, the scores of the line
// and of the song so far in its corner, and the song's score once it ended.
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include <QColor>
#include <QWidget>

class QAction;
class QPainter;
class QTimer;

inline constexpr int kNoteBarsFps = 30;

class NoteBars : public QWidget {
 public:
  /// A strip in parent (the karaoke window); shownChanged is called whenever
  /// whether it shows changes, for the window to make room for it.
  NoteBars(QWidget* parent, std::function<void()> shownChanged);

  /// The colour of the bar of the note sounding at the instant.
  static const QColor kSoundingBar;

  /// True when it has a melody to draw and the user has not hidden it.
  bool Shows() const;
  /// The checkable "Note bars" entry of the window's menu.
  QAction* MenuEntry() const { return mEntry; }
  /// The melody of a new song was found (or none): the line and notes anew.
  void SongChanged();

  // Read back, in the strip's coordinates, as last painted (after Tick).
  /// The bar of the note sounding at the current instant; empty when none sounds.
  QRect BarAtNow() const { return mNowBar; }
  /// Its key as heard (moved by the Key control); -1 when none sounds.
  int KeyAtNow() const { return mNowKey; }
  /// The x of the line at the current instant; -1 outside the line's span.
  int NowX() const { return mNowX; }
  /// The voice's pitch last drawn (MIDI, folded to the octave of the bars); 0 when none.
  float VoiceAtNow() const { return mTrace.empty() ? 0 : mTrace.back().pitch; }
  /// The scores shown in the corner ("line 87  song 85"); empty when not scoring.
  QString ScoresShown() const { return mScores; }
  /// The song's score shown since the song ended; none before, or without scoring.
  std::optional<int> EndScore() const { return mEndScore; }
  /// Brings the picture to the current instant now rather than at the next frame.
  void Tick();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  struct Span {
    int64_t startNs = 0, endNs = 0;
    size_t firstSyllable = 0, endSyllable = 0;  // the line's syllables
    int low = 0, high = 0;                       // the pitch scale, keys as heard
  };
  void SetWanted(bool on);
  /// The line sung at ns (the first before any is sung); false without words.
  bool LineAt(int64_t ns, Span* span) const;
  int XOf(int64_t ns) const;
  QRect BarRect(int key, int64_t startNs, int64_t endNs) const;
  QRect BarsArea() const;
  void Layout(int64_t nowNs);
  /// The line and bars at nowNs, repainting only what changed.
  void LayBars(int64_t nowNs);
  /// The voice and the scores at nowNs; true when something of them changed.
  bool FollowVoice(int64_t nowNs);
  void PaintVoice(QPainter& p) const;

  std::function<void()> mShownChanged;
  QAction* mEntry;
  QTimer* mFrames;
  bool mWanted;
  std::vector<size_t> mLineStarts;  // indices of the syllables that begin a line
  Span mSpan;
  int mKey = 0;  // the Key control, in semitones
  int64_t mNowNs = 0;
  QRect mNowBar;
  int mNowKey = -1;
  int mNowX = -1;
  struct Heard {
    int64_t ns;
    float pitch;  // folded; 0 when silent
  };
  std::deque<Heard> mTrace;  // the last second of the voice
  QString mScores;
  std::optional<int> mEndScore;
  int64_t mLatestNs = 0;  // the latest position played, for the song's end
};
