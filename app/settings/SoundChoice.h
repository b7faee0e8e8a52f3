#pragma once
// The sound the user chose, kept between runs beside the preferences record:
// "soundFont" (a SoundFont's path) or "midiPort" (a MIDI output port's name),
// at most one of them; neither is the player's default output.
#include "output/OutputChoice.h"

/// The stored choice; the default when none is stored.
SoundRequest StoredSoundRequest();
/// Stores request in place of the previous choice. False when the settings
/// file could not be written.
bool StoreSoundRequest(const SoundRequest& request);
