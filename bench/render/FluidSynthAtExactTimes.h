#pragma once
// The reference our render is measured against: one FluidSynth synthesizer,
// set as `fluidsynth -F` is in RenderWithFluidSynth, playing the messages the
// engine sends for a song at their exact times, without FluidSynth's file
// player (which counts time in whole milliseconds at its block edges and so
// drifts at each tempo change). FluidSynth applies what it is told at the
// start of its next 64-frame block; each message is given just before the
// first block that begins at or after its frame, the best one synthesizer can do.
#include <string>

#include "tests/support/RenderComparison.h"

/// song played so into memory with soundFont, the release and reverb after
/// the end included; empty when FluidSynth or the SoundFont fails.
StereoSound RenderWithFluidSynthAtExactTimes(const std::string& soundFont, IndSong* song);
