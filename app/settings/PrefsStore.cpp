/*
 * Holds the preferences record in one global, which loading replaces whole and saving stamps with
 * the current version.
 */
#include "app/settings/PrefsStore.h"

#include "app/settings/SettingKeys.h"

VYRPrefs gVYRPrefs = ZeroVYRPrefs();

void LoadVYRPrefs() { gVYRPrefs = SettingsStore().Read(settings::kPrefs).value_or(ZeroVYRPrefs()); }

bool SaveVYRPrefs() {
  gVYRPrefs.version = kVYRPrefsVersion;
  SettingsStore store;
  store.Write(settings::kPrefs, gVYRPrefs);
  return store.Save();
}
