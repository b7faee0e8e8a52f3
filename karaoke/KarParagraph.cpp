#include "karaoke/KarParagraph.h"

#include <algorithm>

namespace {

constexpr char kLF = 10;
constexpr char kCR = 13;
constexpr char kParagraphMark = '\\';
constexpr char kLineMark = '/';
const char kCrLf[2] = {kCR, kLF};

void AppendByte(char c, UHandle* out) { out->Append(1, &c); }

// The display position of the character at offset pos of the paragraph.
int32_t ImagePosition(const unsigned char* shown, int32_t shownLen, int32_t pos) {
  for (int32_t i = 0; i <= pos && i < shownLen; ++i)
    if (shown[i] == kLF) ++pos;
  return pos;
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
  if (i < textLen) {  // a '\' ends the paragraph: preview the next line
    out->Append(2, kCrLf);
    out->Append(2, kCrLf);
    AppendByte('(', out);
    int32_t j = i + 1;
    while (j < textLen && text[j] != kParagraphMark && text[j] != kLineMark) ++j;
    out->Append(j - (i + 1), text + i + 1);
    AppendByte(')', out);
  } else {
    out->Append(2, kCrLf);
  }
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
  // + 1: the CR that opens every display text.
  int32_t start = ImagePosition(shown, shownLen, left + 1);
  int32_t end = ImagePosition(shown, shownLen, right + 1) + 1;
  start = std::clamp(start, 0, shownLen);
  end = std::clamp(end, 0, shownLen);
  while (start < shownLen && InvisibleChar(static_cast<char>(shown[start]))) ++start;
  while (end > 0 && InvisibleChar(static_cast<char>(shown[end - 1]))) --end;
  return {start, end};
}
