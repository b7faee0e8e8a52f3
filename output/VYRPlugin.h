#pragma once
// The output plug-in interface: the only things that cross between the player
// and a plug-in library are this plain record and five plain functions, and a
// three more that a plug-in may leave out (VYRP_OutputLost,
// VYRP_CreateWithSoundFont, VYRP_SetSongGain).
#include <cstdint>

/// Allocated, owned and freed by the host. Each side reads only its own field.
struct VYRP {
  void* hInstance;        // the host program's instance, written before VYRP_Create
  void* applicationData;  // the host's device object; the plug-in never touches it
  void* pluginData;       // the plug-in's own object; null before create and after destroy
};

/// Makes the plug-in's output ready; 0 in the low 16 bits is success.
using VYRP_CreateProc = int (*)(VYRP* instance);
/// Releases everything create made and leaves pluginData null.
using VYRP_DestroyProc = void (*)(VYRP* instance);
/// Emits one complete MIDI message, status byte first; the bytes live for the call only.
using VYRP_ProcessMessageProc = void (*)(VYRP* instance, void* dataPtr, int32_t dataLen);
/// Returns every channel to its initial state.
using VYRP_ResetAllProc = void (*)(VYRP* instance);
/// Processing time, once per pass of the host's background task.
using VYRP_TaskProc = void (*)(VYRP* instance);
/// Optional: non-zero once the plug-in's audio output has gone for good (its
/// sound server ended). Called from the host's background task only.
using VYRP_OutputLostProc = int (*)(VYRP* instance);
/// Optional: VYRP_Create with the synthesizer playing the SoundFont at
/// soundFontPath (the bytes live for the call only) instead of the plug-in's
/// own choice; the same results. A host that has a SoundFont to give and
/// finds no such entry point says so rather than play another.
using VYRP_CreateWithSoundFontProc = int (*)(VYRP* instance, const char* soundFontPath);
/// Optional: the song's gain in dB (raising or lowering) on top of the master
/// volume; with glide non-zero the output glides to it over a few seconds
/// (never a step), with zero the next sound has it. 0 is success. Any thread.
using VYRP_SetSongGainProc = int (*)(VYRP* instance, double gainDb, int glide);
