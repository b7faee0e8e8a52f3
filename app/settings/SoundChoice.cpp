/*
 * Keeps the chosen sound as two text settings, one for a MIDI port and one for a SoundFont.
 */
#include "app/settings/SoundChoice.h"

#include "app/settings/SettingKeys.h"

SoundRequest StoredSoundRequest() {
  const SettingsStore store;
  SoundRequest request;
  request.port = store.Read(settings::kMidiPort).toStdString();
  // Both present only by a hand edit: the port, which needs no loading, wins.
  if (request.port.empty()) request.soundFont = store.Read(settings::kSoundFont).toLocal8Bit().toStdString();
  return request;
}

bool StoreSoundRequest(const SoundRequest& request) {
  SettingsStore store;
  const auto put = [&store](const TextSetting& setting, const std::string& value) {
    if (value.empty())
      store.Forget(setting.key);
    else
      store.Write(setting, QString::fromLocal8Bit(value.c_str()));
  };
  // Both keys are put on each call: with only a port set, the SoundFont's key is forgotten, so the
  // old choice cannot outlive the new one.
  put(settings::kSoundFont, request.soundFont);
  put(settings::kMidiPort, request.port);
  return store.Save();
}
