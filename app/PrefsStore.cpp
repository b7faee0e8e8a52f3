/*
 * Moves the preferences record between gVYRPrefs and one binary settings value, decoding it on
 * load and encoding it on save.
 */
#include "app/PrefsStore.h"

#include <QByteArray>
#include <QSettings>

#include "app/ShellStrings.h"

VYRPrefs gVYRPrefs = ZeroVYRPrefs();

namespace {
constexpr const char* kVyrValue = "vyrmain";
}  // namespace

void LoadVYRPrefs() {
  // Zeroed first, so a missing value or one the decoder refuses leaves no earlier settings behind.
  gVYRPrefs = ZeroVYRPrefs();
  const QSettings store(QSettings::NativeFormat, QSettings::UserScope, kSettingsApplication);
  const QByteArray stored = store.value(kVyrValue).toByteArray();
  if (auto prefs = DecodeVYRPrefs(reinterpret_cast<const uint8_t*>(stored.constData()),
                                  static_cast<std::size_t>(stored.size())))
    gVYRPrefs = *prefs;
}

bool SaveVYRPrefs() {
  gVYRPrefs.version = kVYRPrefsVersion;
  const VYRPrefsBytes bytes = EncodeVYRPrefs(gVYRPrefs);
  QSettings store(QSettings::NativeFormat, QSettings::UserScope, kSettingsApplication);
  store.setValue(kVyrValue, QByteArray(reinterpret_cast<const char*>(bytes.data()),
                                       static_cast<qsizetype>(bytes.size())));
  // QSettings may write later; sync forces it now, so that status can show a failed write.
  store.sync();
  return store.status() == QSettings::NoError;
}
