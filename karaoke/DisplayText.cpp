#include "karaoke/DisplayText.h"

DisplayText DecodeDisplayText(const char* bytes, int32_t len, const TextEncoding& encoding) {
  DisplayText out;
  if (len <= 0) return out;
  out.charStart.resize(len);
  out.charEnd.resize(len);
  bool afterCR = false;
  ForEachChar(bytes, len, encoding, [&](int32_t first, int n, char32_t v) {
    if (v == '\n' && afterCR) {
      // The LF of a CR LF pair belongs to the break the CR began.
      out.charStart[first] = out.charStart[first - 1];
      out.charEnd[first] = out.charEnd[first - 1];
      afterCR = false;
      return;
    }
    afterCR = (v == '\r');
    const int start = out.text.size();
    // A control takes no place: its bytes map to an empty range.
    if (v == '\r' || v == '\n')
      out.text += QChar(u'\n');
    else if (IsShownChar(v))
      out.text += QString::fromUcs4(&v, 1);
    for (int k = 0; k < n; ++k) {
      out.charStart[first + k] = start;
      out.charEnd[first + k] = out.text.size();
    }
  });
  return out;
}

QString DecodeSongText(const char* bytes, int32_t len, const TextEncoding& encoding) {
  return QString::fromStdString(DecodeShownText(bytes, len, encoding));
}

QString DecodeText(const char* bytes, int32_t len) { return DecodeSongText(bytes, len, EncodingOf(bytes, len)); }
