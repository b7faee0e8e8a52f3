#include "MidiVocabulary.h"

int32_t Power(int32_t base, int32_t ex) {
  int32_t result = 1;
  // Wraps like the 32-bit arithmetic it stands for instead of overflowing.
  for (int32_t i = 0; i < ex; ++i) result = static_cast<int32_t>(static_cast<uint32_t>(result) * static_cast<uint32_t>(base));
  return result;
}

TimeSignatureSpec GetTimeSignature(int16_t, const unsigned char* buff) {
  return TimeSignatureSpec{buff[0], Power(2, buff[1])};
}
