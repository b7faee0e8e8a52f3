#pragma once
// Settings that cannot be written (a read-only or full settings folder) are
// told to the user once, instead of being lost without a word at the end.

/// Tells the user, the first time in the program's life it is called, that
/// the settings file cannot be written and what will not be remembered.
void TellSettingsNotStored();
