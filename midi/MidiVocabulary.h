#pragma once
// The MIDI vocabulary shared by the whole system: data lengths by status byte,
// status classification, 14-bit values and the time signature.
#include <cstdint>

/// Data bytes after a channel status, by (status >> 4) % 8.
inline constexpr int32_t kVoiceMsgLens[8] = {2, 2, 2, 2, 1, 1, 2, 0};
/// Data bytes after a system common status 0xF0..0xF7, by its low three bits.
/// 0xF0 and 0xF7 take their length from the file.
inline constexpr int32_t kSysCommonMsgLens[8] = {0, 0, 2, 1, 0, 0, 0, 0};

/// Meta event types: the first data byte of a 0xFF event in a file.
inline constexpr unsigned char kMetaSetTempo = 0x51;
inline constexpr unsigned char kMetaTimeSignature = 0x58;
/// Types 1 to 15 are text events (lyrics, markers, track names...).
inline constexpr bool IsTextMetaType(unsigned char type) { return type >= 0x01 && type <= 0x0F; }

struct TimeSignatureSpec {
  int32_t num = 4;
  int32_t den = 4;  // note value: 4 is a quarter note
};

struct SValue14 {
  uint8_t msb;
  uint8_t lsb;
};

inline unsigned char MsgFromStatus(unsigned char status) { return status >> 4; }
inline bool IsSysCommonMsg(unsigned char status) { return (status & 0xF8) == 0xF0; }
/// True for 0xF8..0xFF, so also for the meta marker 0xFF: test for it first.
inline bool IsRealTimeMsg(unsigned char status) { return (status & 0xF8) == 0xF8; }

inline unsigned short Get14BitValue(unsigned char lsb, unsigned char msb) {
  return static_cast<unsigned short>((msb & 0x7F) * 128 + (lsb & 0x7F));
}
/// Bits above the 14th are dropped.
inline void Set14BitValue(unsigned short value, unsigned char* lsb, unsigned char* msb) {
  *lsb = value & 0x7F;
  *msb = (value >> 7) & 0x7F;
}

/// base raised to ex; 1 when ex is below 1.
int32_t Power(int32_t base, int32_t ex);
/// buff points at a time-signature payload: numerator, then the power of two of
/// the note value. len is not consulted.
TimeSignatureSpec GetTimeSignature(int16_t len, const unsigned char* buff);
