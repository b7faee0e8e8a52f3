#pragma once
// The karaoke display on a Qt text control: lyrics centred, light green on
// dark blue, sung syllables turned yellow. Calls from the background thread
// wait for the control's thread (docs/threads.md: nothing may hold a lock
// across one).
#include <functional>
#include <vector>

#include <QColor>

#include "karaoke/KarDisplay.h"
#include "karaoke/LogFont.h"

class QTextEdit;
class QVariantAnimation;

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
  /// Scrolls, smoothly, so that the line of the last highlight is in view with
  /// the line after it below, when both fit; nothing when they are in view.
  void ShowHilitedText(const KarStamp& stamp) override;
  /// Nothing to do: this display shows no beat.
  void SetBeat(const KarStamp& stamp, int32_t b) override;
  /// UTF-8 until told otherwise; a stray byte that is not UTF-8 still shows as
  /// Windows-1252.
  void SetEncoding(TextEncoding encoding) override;

  // The same, unstamped: for callers on the control's thread.
  void ClearText() { ClearText(KarStamp{}); }
  void SetText(const char* textP, int32_t textLen) { SetText(KarStamp{}, textP, textLen); }
  void HiliteText(int16_t startSel, int16_t endSel) { HiliteText(KarStamp{}, startSel, endSel); }
  void ShowHilitedText() { ShowHilitedText(KarStamp{}); }

  /// Keeps theFont as the current description and gives the control the font
  /// it describes; a description that makes no font is kept all the same,
  /// while the control keeps its font.
  void SetFont(const LOGFONTA& theFont);
  /// The description last given to SetFont; all zero before.
  const LOGFONTA& GetFont() const { return mFont; }

  static constexpr QColor kBackColor{0, 0, 92};
  static constexpr QColor kTextColor{128, 255, 128};
  static constexpr QColor kHiliteColor{255, 255, 0};

 private:
  void RunOnControlThread(const KarStamp& stamp, const std::function<void()>& f);
  void ClearOnControlThread();
  void ScrollToHilite();

  QTextEdit* mControl;
  QVariantAnimation* mScroll;  // owned by the control
  // Document positions of the last highlight; -1 while there is none.
  int mHiliteFirst = -1;
  int mHilitePast = -1;
  Handle mTextH;  // the bytes last set
  LOGFONTA mFont{};
  TextEncoding mEncoding = TextEncoding::kUtf8;
  // Byte-to-position map of the text on display; empty while nothing is shown.
  std::vector<int> mCharStart;
  std::vector<int> mCharEnd;
};
