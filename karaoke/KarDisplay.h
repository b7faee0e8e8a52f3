#pragma once
// The lyrics display as the karaoke engine sees it, so that the engine knows
// nothing of the window system.
#include <atomic>
#include <cstdint>

#include "lyrics/TextEncoding.h"
#include "platform/Handles.h"

/// The song a display call was made for. The karaoke engine counts its song
/// changes, stops and resets; a call carries the count it was decided under and
/// where the live count is kept. A display whose calls wait for another thread
/// drops a call whose count has moved on by the time it runs, so that a call
/// made for the old song never lands on the new one. An unstamped call is
/// always current.
class KarStamp {
 public:
  KarStamp() = default;
  KarStamp(uint32_t generation, const std::atomic<uint32_t>* live) : mGeneration(generation), mLive(live) {}
  /// False once the engine has moved on from the song this call was made for.
  bool Current() const { return !mLive || mLive->load(std::memory_order_acquire) == mGeneration; }
  uint32_t Generation() const { return mGeneration; }

 private:
  uint32_t mGeneration = 0;
  const std::atomic<uint32_t>* mLive = nullptr;
};

/// One range for KarDisplay::HiliteTexts, positions as HiliteText takes them.
struct HiliteRange {
  int16_t startSel;
  int16_t endSel;
};

class KarDisplay {
 public:
  /// Shows nothing, in the base colours. The text kept for GetTextHandle stays.
  virtual void ClearText(const KarStamp& stamp) = 0;
  /// Shows exactly textLen bytes from textP (CR LF pairs are line breaks) in
  /// the text colour, with no highlight left, and keeps a copy of them.
  virtual void SetText(const KarStamp& stamp, const char* textP, int32_t textLen) = 0;
  /// A handle holding the bytes last given to SetText, without terminator;
  /// its size is their count. Owned by the display.
  virtual Handle GetTextHandle() = 0;
  /// Colours the bytes between the two positions of the text last set (the
  /// smaller is the first byte, the larger is just past the last) in the
  /// highlight colour; earlier highlights stay until the next SetText.
  virtual void HiliteText(const KarStamp& stamp, int16_t startSel, int16_t endSel) = 0;
  /// HiliteText for each of the n ranges in turn: a seek highlights what was
  /// sung on a screen at once. A display whose calls wait for another thread
  /// makes it one wait.
  virtual void HiliteTexts(const KarStamp& stamp, const HiliteRange* ranges, int32_t n) {
    for (int32_t i = 0; i < n; ++i) HiliteText(stamp, ranges[i].startSel, ranges[i].endSel);
  }
  /// Brings the highlighted range into view.
  virtual void ShowHilitedText(const KarStamp& stamp) = 0;
  /// The position within the current measure, in hundredths.
  virtual void SetBeat(const KarStamp& stamp, int32_t b) = 0;
  /// How the bytes of the texts set from now on are decoded: decided once for
  /// each song's lyrics, so that its screens never mix two encodings. Called
  /// on the thread that prepares the song, before its first text.
  virtual void SetEncoding(TextEncoding encoding) = 0;
  /// Every screen the song's lyrics will show (the texts SetText will get,
  /// one after another), so that a display can choose one size for all of
  /// them. Called where SetEncoding is, after it; nothing by default.
  virtual void SetSongScreens(const char* textP, int32_t textLen) {
    (void)textP;
    (void)textLen;
  }

 protected:
  ~KarDisplay() = default;  // displays are never deleted through this interface
};
