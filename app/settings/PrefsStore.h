#pragma once
// The preferences record in use, loaded from and saved to the settings file
// (SettingsStore, as the binary value "vyrmain").
#include "app/settings/VYRPrefs.h"

/// The record in use; all zero until a stored one of the right size and version
/// is loaded.
extern VYRPrefs gVYRPrefs;

/// Fills gVYRPrefs from the store, or with zeros when nothing usable is stored.
void LoadVYRPrefs();
/// Stores gVYRPrefs with version 2. False when the settings file could not be
/// written (the caller tells the user: TellSettingsNotStored); the next save tries again.
bool SaveVYRPrefs();
