#pragma once
// Settings that cannot be written (a read-only or full settings folder) are
// told to the user once, instead of being lost without a word at the end; a
// settings file that cannot be read is put aside, and the player starts afresh.

/// Tells the user, the first time in the program's life it is called, that
/// the settings file cannot be written and what will not be remembered.
void TellSettingsNotStored();

/// At start-up, before any setting is read: a settings file that cannot be
/// read as one (binary garbage, a damaged disk) is renamed to
/// "<file>.damaged-<date and time>" beside it, the user is told, and the
/// player starts with fresh settings. Left in place, it would refuse every
/// save ("cannot be written") at every start.
void SetDamagedSettingsAside();
