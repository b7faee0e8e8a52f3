#include "karaoke/KarParagraph.h"

#include <algorithm>

namespace {

constexpr char kLF = 10;
constexpr char kCR = 13;
constexpr char kParagraphMark = '\\';
constexpr char kLineMark = '/';
const char kCrLf[2] = {kCR, kLF};

void AppendByte(char c, UHandle* out) { out->Append(1, &c); }

// The span from display position start to end, both brought inside the text,
// shrunk past invisible characters at either end.
HiliteSpan Trimmed(const unsigned char* shown, int32_t shownLen, int32_t start, int32_t end) {
  start = std::clamp(start, 0, shownLen);
  end = std::clamp(end, 0, shownLen);
  while (start < shownLen && InvisibleChar(static_cast<char>(shown[start]))) ++start;
  while (end > 0 && InvisibleChar(static_cast<char>(shown[end - 1]))) --end;
  return {start, end};
}

}  // namespace

bool InvisibleChar(char c) { return c == kCR || c == kLF || c == ' '; }

void AppendParagraph1(const unsigned char* text, int32_t textLen, int32_t startPos, UHandle* out) {
  out->Append(2, kCrLf);
  int32_t i = (startPos >= 0 && startPos < textLen) ? startPos : textLen;
  for (; i < textLen && text[i] != kParagraphMark; ++i) {
    const char c = static_cast<char>(text[i]);
    if (c == kLineMark || c == kCR) {
      out->Append(2, kCrLf);
    } else {
      AppendByte(c, out);
    }
  }
  // A '\' ends the paragraph: preview the next one's first line that shows
  // something. A preview of nothing is none.
  if (i < textLen) {
    for (int32_t line = i + 1; line < textLen;) {
      int32_t end = line;
      bool shows = false;
      for (; end < textLen && text[end] != kParagraphMark && text[end] != kLineMark; ++end)
        shows = shows || !InvisibleChar(static_cast<char>(text[end]));
      if (shows) {
        // The space that parts the line's last word from the next is not shown before ')'.
        int32_t last = end;
        while (last > line && InvisibleChar(static_cast<char>(text[last - 1]))) --last;
        out->Append(2, kCrLf);
        out->Append(2, kCrLf);
        AppendByte('(', out);
        out->Append(last - line, text + line);
        AppendByte(')', out);
        return;
      }
      if (end >= textLen || text[end] == kParagraphMark) break;
      line = end + 1;
    }
  }
  out->Append(2, kCrLf);
}

void AppendEveryParagraph1(const unsigned char* text, int32_t textLen, UHandle* out) {
  // A text that opens with a '\' has no paragraph before it to show.
  if (textLen > 0 && text[0] != kParagraphMark) AppendParagraph1(text, textLen, 0, out);
  for (int32_t i = 0; i < textLen; ++i)
    if (text[i] == kParagraphMark) AppendParagraph1(text, textLen, i + 1, out);
}

void AppendParagraph0(const unsigned char* text, int32_t textLen, int32_t startPos, UHandle* out) {
  out->Append(2, kCrLf);
  if (startPos < 0) return;
  for (int32_t i = startPos; i < textLen; ++i) {
    AppendByte(static_cast<char>(text[i]), out);
    if (text[i] == kCR) AppendByte(kLF, out);
  }
}

HiliteSpan MapSyllable(const unsigned char* shown, int32_t shownLen, int32_t left, int32_t right) {
  return ShownTextMap(shown, shownLen).Map(left, right);
}

ShownTextMap::ShownTextMap(const unsigned char* shown, int32_t shownLen) : mShown(shown), mShownLen(shownLen) {
  for (int32_t i = 0; i < shownLen; ++i)
    if (shown[i] != kLF) mVisible.push_back(i);
}

int32_t ShownTextMap::ImagePosition(int32_t pos) const {
  // Each LF met up to the position pushes it one place on: it lands on the
  // pos-th character that is not an LF, or past the text by every LF.
  if (pos < 0) return pos;
  if (pos < static_cast<int32_t>(mVisible.size())) return mVisible[static_cast<size_t>(pos)];
  return pos + mShownLen - static_cast<int32_t>(mVisible.size());
}

HiliteSpan ShownTextMap::Map(int32_t left, int32_t right) const {
  // + 1: the CR that opens every display text.
  return Trimmed(mShown, mShownLen, ImagePosition(left + 1), ImagePosition(right + 1) + 1);
}
