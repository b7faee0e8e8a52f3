/*
 * Feeds stereo frames to a libebur128 meter and asks it for the integrated loudness; if the meter
 * could not be created, Add ignores its input and IntegratedLufs returns -inf.
 */
#include "loudness/LoudnessMeter.h"

#include <ebur128.h>

#include <cmath>
#include <limits>

struct LoudnessMeter::State {
  ebur128_state* meter;
};

// libebur128 takes a whole sample rate, so 44099.7 is passed as 44100.
LoudnessMeter::LoudnessMeter(double sampleRate)
    : mState(new State{ebur128_init(2, static_cast<unsigned long>(std::lround(sampleRate)), EBUR128_MODE_I)}) {}

LoudnessMeter::~LoudnessMeter() {
  if (mState->meter) ebur128_destroy(&mState->meter);
}

void LoudnessMeter::Add(const float* interleaved, int64_t frames) {
  if (mState->meter && frames > 0) ebur128_add_frames_float(mState->meter, interleaved, static_cast<size_t>(frames));
}

double LoudnessMeter::IntegratedLufs() const {
  double lufs = -std::numeric_limits<double>::infinity();
  if (!mState->meter || ebur128_loudness_global(mState->meter, &lufs) != EBUR128_SUCCESS)
    return -std::numeric_limits<double>::infinity();
  return lufs;
}
