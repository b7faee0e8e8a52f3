#pragma once
// Where the preferences record lives: one binary value "vyrmain" in the user's
// settings file of the application "TovelsMidiPlayer"
// ($XDG_CONFIG_HOME/TovelsMidiPlayer.conf).
#include "app/VYRPrefs.h"

/// The record in use; all zero until a stored one of the right size and version
/// is loaded.
extern VYRPrefs gVYRPrefs;

/// Fills gVYRPrefs from the store, or with zeros when nothing usable is stored.
void LoadVYRPrefs();
/// Stores gVYRPrefs with version 2. False when the settings file could not be
/// written (the caller tells the user: TellSettingsNotStored); the next save tries again.
bool SaveVYRPrefs();
