#pragma once
// The plug-in's synthesizer rendered on request instead of on an audio output:
// the same note-channel device over the same FluidSynth layer and SoundFont,
// for rendering songs to files. Built as a shared library of its own
// (libvyrqt_offline.so) that shows only these functions, so that the
// plug-in's copy of the device class never meets the player's.
#include <cstdint>

#define VYR_OFFLINE_EXPORT extern "C" __attribute__((visibility("default")))

struct VyrOfflineSynth;

/// The SoundFont the synthesizer would load (the plug-in's choice), or nil
/// when no General MIDI SoundFont is installed.
VYR_OFFLINE_EXPORT const char* VyrOfflineSynth_SoundFont();
/// A synthesizer with every channel reset, at frame 0; nil when there is no
/// SoundFont or FluidSynth cannot start.
VYR_OFFLINE_EXPORT VyrOfflineSynth* VyrOfflineSynth_Create();
VYR_OFFLINE_EXPORT void VyrOfflineSynth_Destroy(VyrOfflineSynth* synth);
/// Frames per second.
VYR_OFFLINE_EXPORT double VyrOfflineSynth_SampleRate(const VyrOfflineSynth* synth);
/// Plays one whole MIDI message (status byte first) from the next frame to be
/// rendered: a note starts at most kVyrOfflineLateFrames frames after it.
VYR_OFFLINE_EXPORT void VyrOfflineSynth_Message(VyrOfflineSynth* synth, const uint8_t* bytes, int32_t len);
/// Renders the next frames, stereo, into left and right (overwritten).
VYR_OFFLINE_EXPORT void VyrOfflineSynth_Render(VyrOfflineSynth* synth, int32_t frames, float* left,
                                               float* right);

/// For measurements beside one FluidSynth synthesizer: with onBlocks, every
/// note starts at the next edge of 64-frame blocks that begin at frame 0, as
/// one synthesizer starts a note it is given between two blocks, instead of
/// within kVyrOfflineLateFrames of its frame. Off at creation.
VYR_OFFLINE_EXPORT void VyrOfflineSynth_StartNotesOnBlocks(VyrOfflineSynth* synth, bool onBlocks);

/// How late a note may start, in frames.
constexpr int kVyrOfflineLateFrames = 7;
