#pragma once
// The count-in in the karaoke window: over the lyrics, in the room above the
// words in view (below them when there is none above), three dots that go
// out one a beat and the last one on the line's first syllable (karaoke/CountIn.h says where and when). Drawn only
// during a count-in; it follows the song's own time, so the Tempo control,
// a pause and a seek move it with the music.
#include <cstdint>
#include <functional>

#include <QWidget>

#include "karaoke/CountIn.h"

class CWinKar;
class QTextEdit;
class QTimer;

class CountInView : public QWidget {
 public:
  /// Where the song is: its time now in ns (0 while stopped) and the Tempo control in percent.
  struct SongClock {
    std::function<int64_t()> nowNs;
    std::function<int16_t()> tempoPercent;
  };
  /// Over lyrics' text (a child of its viewport), in display's colours; both
  /// must outlive the view.
  CountInView(QTextEdit* lyrics, const CWinKar* display, SongClock clock);

  /// The count-ins of the song just opened.
  void SongChanged(CountIns countIns);
  /// Looks at the song's time now: shows, hides or redraws, and sets its timer
  /// for the next change.
  void Tick();

  // Read back, as last looked at.
  /// The beats still to come before the syllable (3, 2, 1); 0 when none is shown.
  int BeatsLeft() const { return mBeatsLeft; }
  /// The beats the count-in counts (3, fewer when the song has no room); 0 when none is shown.
  int Beats() const { return mBeats; }
  /// The song time the view looked at last, in ns.
  int64_t LookedAtNs() const { return mLookedAtNs; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  /// Where the dots go, in the viewport's coordinates.
  QRect Band() const;

  QTextEdit* mLyrics;
  const CWinKar* mDisplay;
  SongClock mClock;
  QTimer* mTimer;
  CountIns mCountIns;
  int mBeatsLeft = 0;
  int mBeats = 0;
  int64_t mLookedAtNs = 0;
};
