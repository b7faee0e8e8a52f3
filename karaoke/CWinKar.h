#pragma once
// The karaoke display on a Qt text control: lyrics centred, light green on
// dark blue (or another colour scheme), sung syllables turned yellow. Laid
// out as karaoke screens are: one font size for the song, the largest at
// which its longest line fits the width; a screen centred in the height when
// it fits, else scrolled by whole lines; the rows of a line broken to fit
// closer together than lines. Calls from the
// background thread wait for the control's thread (docs/threads.md: nothing
// may hold a lock across one).
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QColor>
#include <QFont>
#include <QSizeF>
#include <QString>

#include "karaoke/KarColours.h"
#include "karaoke/KarDisplay.h"
#include "karaoke/KarLayout.h"
#include "karaoke/LogFont.h"

class QFontMetricsF;
class QTextEdit;
class QVariantAnimation;
class QWidget;

class CWinKar : public KarDisplay {
 public:
  /// Draws into theControl (not owned; it must outlive the display), which it
  /// makes read-only and closed to typing and selecting, then clears it. Any
  /// thread may call the operations: those made elsewhere than on the
  /// control's thread run there, and the caller waits for them.
  explicit CWinKar(QTextEdit* theControl);
  virtual ~CWinKar();
  CWinKar(const CWinKar&) = delete;
  CWinKar& operator=(const CWinKar&) = delete;

  // A call whose stamp is no longer current when it runs on the control's
  // thread changes nothing.
  void ClearText(const KarStamp& stamp) override;
  void SetText(const KarStamp& stamp, const char* textP, int32_t textLen) override;
  Handle GetTextHandle() override;
  /// Positions count bytes of the text last set; the bytes of one character
  /// (UTF-8) and the two bytes of a CR LF are coloured together. Positions
  /// outside the text are brought to its bounds.
  void HiliteText(const KarStamp& stamp, int16_t startSel, int16_t endSel) override;
  /// The ranges in one call on the control's thread.
  void HiliteTexts(const KarStamp& stamp, const HiliteRange* ranges, int32_t n) override;
  /// Scrolls, smoothly and to a line's top, so that the line of the last
  /// highlight is in view with the next line that holds words below it (the
  /// next paragraph's preview included); nothing when they are in view.
  void ShowHilitedText(const KarStamp& stamp) override;
  /// Nothing to do: this display shows no beat.
  void SetBeat(const KarStamp& stamp, int32_t b) override;
  /// UTF-8 until told otherwise; a stray byte that is not UTF-8 still shows as
  /// Windows-1252.
  void SetEncoding(TextEncoding encoding) override;
  /// Every screen of the song is shown at one size: the largest at which all
  /// their lines fit (a screen of other lines, such as the titles, only
  /// smaller when it must be).
  void SetSongScreens(const char* textP, int32_t textLen) override;

  // The same, unstamped: for callers on the control's thread.
  void ClearText() { ClearText(KarStamp{}); }
  void SetText(const char* textP, int32_t textLen) { SetText(KarStamp{}, textP, textLen); }
  void HiliteText(int16_t startSel, int16_t endSel) { HiliteText(KarStamp{}, startSel, endSel); }
  void ShowHilitedText() { ShowHilitedText(KarStamp{}); }

  /// Keeps theFont as the current description and gives the control the font
  /// it describes; a description that makes no font is kept all the same,
  /// while the control keeps its font. The control's font gives the family,
  /// style and largest size of the lyrics; the song's screens are shown at the
  /// size that fits its longest line (never below half of it, 16 pixels at
  /// least, where a longer line is broken at its middle words).
  void SetFont(const LOGFONTA& theFont);
  /// The description last given to SetFont; all zero before.
  const LOGFONTA& GetFont() const { return mFont; }

  /// Recolours what is shown, and what is shown from now on.
  void SetColours(const KarColours& colours);
  const KarColours& Colours() const { return mColours; }
  /// The pixel size the lyrics on display are shown at.
  int ShownPixelSize() const { return mPixelSize; }
  /// The line of the lyrics on display being sung (the last one lit up); empty while none is.
  QString SungLine() const;

  // The classic scheme, the one a display starts with.
  static constexpr QColor kBackColor = kKarColourSchemes[0].back;
  static constexpr QColor kTextColor = kKarColourSchemes[0].text;
  static constexpr QColor kHiliteColor = kKarColourSchemes[0].hilite;

 private:
  // One line as laid out, in document coordinates.
  struct Row {
    int top;
    int bottom;
    bool blank;
    int first;  // document position of its first character
  };

  void RunOnControlThread(const KarStamp& stamp, const std::function<void()>& f);
  /// The colour scheme's background and text on the control and the cover strip.
  void ApplyPalette();
  void ClearOnControlThread();
  void Relayout();
  /// One pass of Relayout; false when the control is not shown.
  bool LayOut();
  /// The size every screen of the song fits at in room; none without the song's screens.
  std::optional<int> SongPixelSize(const QFont& base, const QSizeF& room, KarSizeRange range);
  /// Continuation rows of a line broken to fit closer together than lines are.
  void MarkContinuations(const QFontMetricsF& metrics);
  /// The screen's lines centred in the height when they all fit it.
  void CentreVertically(qreal margin);
  std::vector<Row> Rows() const;
  void ScrollToHilite(bool smoothly);
  void CoverCutLine(const std::vector<Row>& rows, int top);

  QTextEdit* mControl;
  QVariantAnimation* mScroll;  // owned by the control
  QWidget* mCover;             // owned by the control: hides a line cut by the bottom edge
  KarColours mColours = kKarColourSchemes[0];
  int mPixelSize = 0;
  bool mLayingOut = false;
  bool mLayoutAsked = false;  // a change came while laying out
  // Document positions of the spaces shown as line breaks.
  std::vector<int> mBreaks;
  // Document positions of the last highlight; -1 while there is none.
  int mHiliteFirst = -1;
  int mHilitePast = -1;
  Handle mTextH;  // the bytes last set
  // The song's screens as bytes, and the size they fit at, for the font and
  // room it was found for.
  std::string mSongScreens;
  struct SongFit {
    QString font;
    QSizeF room;
    int pixels;
  };
  std::optional<SongFit> mSongFit;
  LOGFONTA mFont{};
  TextEncoding mEncoding = TextEncoding::kUtf8;
  // Byte-to-position map of the text on display; empty while nothing is shown.
  std::vector<int> mCharStart;
  std::vector<int> mCharEnd;
};
