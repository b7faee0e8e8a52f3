#pragma once
// The texts the karaoke engine puts on display, and where a syllable of the
// lyrics lands in them. Every function reads only inside the texts it is given.
#include <cstdint>
#include <vector>

#include "platform/UHandle.h"

/// True for the characters a highlight never starts or ends on: CR, LF, space.
bool InvisibleChar(char c);

/// Appends the format-1 screen of the paragraph starting at startPos of the
/// lyrics text: CR LF; the paragraph up to the next '\' or the end, each '/'
/// and each CR shown as CR LF; then, when a '\' ends it, CR LF CR LF and the
/// first line of the next paragraph that shows more than blanks and line ends,
/// in parentheses; else (no '\', or a next paragraph of nothing) CR LF. A startPos
/// outside the text gives an empty paragraph: CR LF CR LF.
void AppendParagraph1(const unsigned char* text, int32_t textLen, int32_t startPos, UHandle* out);

/// Appends every format-1 screen of the lyrics text, one after another: what
/// AppendParagraph1 gives for the start (unless a '\' opens the text) and for
/// the paragraph after each '\'.
void AppendEveryParagraph1(const unsigned char* text, int32_t textLen, UHandle* out);

/// Appends the other formats' screen: CR LF, then the lyrics text from startPos
/// to its end with an LF after every CR. A startPos outside the text gives CR LF.
void AppendParagraph0(const unsigned char* text, int32_t textLen, int32_t startPos, UHandle* out);

/// Display positions of one highlight: first character, and just past the last.
struct HiliteSpan {
  int32_t start;
  int32_t end;
};

/// Where the syllable at paragraph-relative positions left..right (inclusive)
/// lies in the display text shown: each LF of the display text, the one after
/// the opening CR included, pushes a position one place on; then the span
/// shrinks past invisible characters at either end (so an all-blank syllable
/// gives crossing positions). Both positions stay within 0..shownLen.
HiliteSpan MapSyllable(const unsigned char* shown, int32_t shownLen, int32_t left, int32_t right);

/// MapSyllable for any number of syllables of one display text, at the cost
/// of one scan of the text: a seek highlights a whole screen at once. Reads
/// the text it is given, which must outlive it.
class ShownTextMap {
 public:
  ShownTextMap(const unsigned char* shown, int32_t shownLen);
  /// What MapSyllable(shown, shownLen, left, right) gives.
  HiliteSpan Map(int32_t left, int32_t right) const;

 private:
  int32_t ImagePosition(int32_t pos) const;

  const unsigned char* mShown;
  int32_t mShownLen;
  std::vector<int32_t> mVisible;  // display position of each character that is not an LF
};
