/*
 * Translates between the stored font record and QFont in both directions. FontFromLogFont first
 * rejects records it cannot read, then sets only the properties the record gives. LogFontFromFont
 * starts from a zeroed record and fills in the fields that QFont can supply.
 */
#include "karaoke/LogFontQt.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "karaoke/DisplayText.h"

namespace {

QFont::StyleHint HintFromFamily(uint8_t pitchAndFamily) {
  switch (pitchAndFamily & 0xF0) {
    case kFamilyRoman: return QFont::Serif;
    case kFamilySwiss: return QFont::SansSerif;
    case kFamilyModern: return QFont::TypeWriter;
    case kFamilyScript: return QFont::Cursive;
    case kFamilyDecorative: return QFont::Decorative;
    default: return QFont::AnyStyle;
  }
}

uint8_t FamilyFromHint(QFont::StyleHint hint) {
  switch (hint) {
    case QFont::Serif: return kFamilyRoman;
    case QFont::SansSerif: return kFamilySwiss;
    case QFont::TypeWriter: return kFamilyModern;
    case QFont::Cursive: return kFamilyScript;
    case QFont::Decorative: return kFamilyDecorative;
    default: return 0;
  }
}

}  // namespace

std::optional<QFont> FontFromLogFont(const LOGFONTA& lf) {
  // The search is bounded by the field, so a name without a terminator is found out before its
  // length is taken.
  const void* nul = std::memchr(lf.lfFaceName, 0, sizeof lf.lfFaceName);
  // The lowest int32_t has no positive counterpart, so std::abs below could not represent its
  // result.
  if (!nul || lf.lfWeight < 0 || lf.lfWeight > kMaxFontWeight ||
      lf.lfHeight == std::numeric_limits<int32_t>::min())
    return std::nullopt;

  QFont f;
  const auto nameLen = static_cast<int32_t>(static_cast<const char*>(nul) - lf.lfFaceName);
  if (nameLen > 0) f.setFamily(DecodeText(lf.lfFaceName, nameLen));
  if (lf.lfHeight != 0) f.setPixelSize(std::abs(lf.lfHeight));
  if (lf.lfWeight != 0) f.setWeight(QFont::Weight(lf.lfWeight));
  f.setItalic(lf.lfItalic != 0);
  f.setUnderline(lf.lfUnderline != 0);
  f.setStrikeOut(lf.lfStrikeOut != 0);
  if ((lf.lfPitchAndFamily & 3) == kFixedPitch) f.setFixedPitch(true);
  if (const QFont::StyleHint hint = HintFromFamily(lf.lfPitchAndFamily); hint != QFont::AnyStyle)
    f.setStyleHint(hint);
  return f;
}

LOGFONTA LogFontFromFont(const QFont& f, qreal dpi) {
  LOGFONTA lf{};
  int pixels = f.pixelSize();
  // pixelSize gives -1 for a font sized in points; 12 points at 96 dpi become 16 pixels, stored as
  // -16.
  if (pixels <= 0) pixels = static_cast<int>(std::lround(f.pointSizeF() * dpi / 72.0));
  lf.lfHeight = -pixels;
  lf.lfWeight = f.weight();
  lf.lfItalic = f.italic() ? 1 : 0;
  lf.lfUnderline = f.underline() ? 1 : 0;
  lf.lfStrikeOut = f.strikeOut() ? 1 : 0;
  lf.lfPitchAndFamily = uint8_t((f.fixedPitch() ? kFixedPitch : kVariablePitch) |
                                FamilyFromHint(f.styleHint()));

  const QByteArray name = f.family().toUtf8();
  // One byte stays free for the terminator, which the zeroed record already holds. If a two-byte
  // character fills bytes 30 and 31, n goes from 31 back to 30 and the whole character is dropped.
  int32_t n = std::min<int32_t>(name.size(), sizeof lf.lfFaceName - 1);
  // Never keep half a character: step back over UTF-8 continuation bytes.
  if (n < name.size())
    while (n > 0 && (uint8_t(name[n]) & 0xC0) == 0x80) --n;
  std::memcpy(lf.lfFaceName, name.constData(), n);
  return lf;
}
