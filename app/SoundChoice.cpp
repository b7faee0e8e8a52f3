/*
 * Maps a sound request to two settings keys and back. An empty field is stored as a missing key,
 * so the default request leaves neither, and reading back with neither key gives the default
 * again.
 */
#include "app/SoundChoice.h"

#include <QSettings>

#include "app/ShellStrings.h"

namespace {
constexpr const char* kSoundFontKey = "soundFont";
constexpr const char* kPortKey = "midiPort";
}  // namespace

SoundRequest StoredSoundRequest() {
  const QSettings store(QSettings::NativeFormat, QSettings::UserScope, kSettingsApplication);
  SoundRequest request;
  request.port = store.value(kPortKey).toString().toStdString();
  // Both present only by a hand edit: the port, which needs no loading, wins.
  if (request.port.empty()) request.soundFont = store.value(kSoundFontKey).toString().toLocal8Bit().toStdString();
  return request;
}

bool StoreSoundRequest(const SoundRequest& request) {
  QSettings store(QSettings::NativeFormat, QSettings::UserScope, kSettingsApplication);
  // Removing the key on an empty value is what clears the previous choice: going from a SoundFont
  // to a port must drop "soundFont".
  const auto put = [&store](const char* key, const std::string& value) {
    if (value.empty())
      store.remove(key);
    else
      store.setValue(key, QString::fromLocal8Bit(value.c_str()));
  };
  put(kSoundFontKey, request.soundFont);
  put(kPortKey, request.port);
  // Writes now, so that the status returned covers this change.
  store.sync();
  return store.status() == QSettings::NoError;
}
