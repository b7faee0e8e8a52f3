#pragma once
// The lyrics display as the karaoke engine sees it, so that the engine knows
// nothing of the window system.
#include <cstdint>

#include "karaoke/TextEncoding.h"
#include "platform/Handles.h"

class KarDisplay {
 public:
  /// Shows nothing, in the base colours. The text kept for GetTextHandle stays.
  virtual void ClearText() = 0;
  /// Shows exactly textLen bytes from textP (CR LF pairs are line breaks) in
  /// the text colour, with no highlight left, and keeps a copy of them.
  virtual void SetText(const char* textP, int32_t textLen) = 0;
  /// A handle holding the bytes last given to SetText, without terminator;
  /// its size is their count. Owned by the display.
  virtual Handle GetTextHandle() = 0;
  /// Colours the bytes between the two positions of the text last set (the
  /// smaller is the first byte, the larger is just past the last) in the
  /// highlight colour; earlier highlights stay until the next SetText.
  virtual void HiliteText(int16_t startSel, int16_t endSel) = 0;
  /// Brings the highlighted range into view.
  virtual void ShowHilitedText() = 0;
  /// The position within the current measure, in hundredths.
  virtual void SetBeat(int32_t b) = 0;
  /// How the bytes of the texts set from now on are decoded: decided once for
  /// each song's lyrics, so that its screens never mix two encodings.
  virtual void SetEncoding(TextEncoding encoding) = 0;

 protected:
  ~KarDisplay() = default;  // displays are never deleted through this interface
};
