#pragma once
// The font description the karaoke display keeps and the preferences store:
// the field layout of the classic Windows record, 60 bytes, so that a stored
// preferences record keeps its size and offsets.
#include <cstdint>

struct LOGFONTA {
  int32_t lfHeight;       // < 0: em height in pixels; > 0: cell height; 0: default size
  int32_t lfWidth;        // average character width; 0: natural
  int32_t lfEscapement;   // tenths of a degree
  int32_t lfOrientation;  // tenths of a degree
  int32_t lfWeight;       // 0 (default) or 1..1000, 400 normal, 700 bold
  uint8_t lfItalic;
  uint8_t lfUnderline;
  uint8_t lfStrikeOut;
  uint8_t lfCharSet;
  uint8_t lfOutPrecision;
  uint8_t lfClipPrecision;
  uint8_t lfQuality;
  uint8_t lfPitchAndFamily;  // pitch in the low two bits, family in the high four
  char lfFaceName[32];       // NUL-terminated; empty for the default face
};

static_assert(sizeof(LOGFONTA) == 60, "stored byte for byte in the preferences");

// Values of lfPitchAndFamily and lfWeight that the conversions understand.
constexpr uint8_t kFixedPitch = 1;
constexpr uint8_t kVariablePitch = 2;
constexpr uint8_t kFamilyRoman = 0x10;
constexpr uint8_t kFamilySwiss = 0x20;
constexpr uint8_t kFamilyModern = 0x30;
constexpr uint8_t kFamilyScript = 0x40;
constexpr uint8_t kFamilyDecorative = 0x50;
constexpr int32_t kMaxFontWeight = 1000;
