#pragma once
// The user's settings file, $XDG_CONFIG_HOME/TovelsMidiPlayer.conf: the
// preferences record "vyrmain" and every setting kept beside it, each under a
// key of its own (SettingKeys.h lists them). Every part of the shell reads and
// writes its settings here, as typed values: a stored value of another type,
// or out of its range, reads as the setting's default, so that a hand edit or
// an older version's bug cannot hide a window or break a control.
#include <memory>
#include <optional>

#include <QRect>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include "app/settings/VYRPrefs.h"

class QSettings;

/// A switch; a stored value other than true or false (StoredBool) reads as fallback.
struct BoolSetting {
  const char* key;
  bool fallback;
};
/// A whole number from min to max; a stored one outside is brought to the
/// nearer end, anything but a number reads as fallback.
struct IntSetting {
  const char* key;
  int fallback;
  int min;
  int max;
};
/// A text; empty when none is stored.
struct TextSetting {
  const char* key;
};
/// Texts in order, at most maxCount of them (the first ones); empty when none.
struct TextListSetting {
  const char* key;
  int maxCount;
};
/// A window's rectangle; invalid (QRect::isValid) when none is stored.
struct RectSetting {
  const char* key;
};
/// A map from text to text, as earlier versions kept some choices.
struct MapSetting {
  const char* key;
};
/// The 108-byte preferences record (VYRPrefs).
struct RecordSetting {
  const char* key;
};

class SettingsStore {
 public:
  /// The user's settings file, where the user scope of the native format puts
  /// it (QSettings::setPath moves it, as tests do).
  SettingsStore();
  ~SettingsStore();
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  /// The file's path, as messages name it.
  QString FileName() const;
  /// False when a file is there that cannot be read as a settings file at all
  /// (binary garbage, a damaged disk).
  bool Readable() const;

  bool Read(const BoolSetting& setting) const;
  int Read(const IntSetting& setting) const;
  QString Read(const TextSetting& setting) const;
  QStringList Read(const TextListSetting& setting) const;
  QRect Read(const RectSetting& setting) const;
  QVariantMap Read(const MapSetting& setting) const;
  /// The stored record; nullopt unless one of the right size and version is stored.
  std::optional<VYRPrefs> Read(const RecordSetting& setting) const;

  void Write(const BoolSetting& setting, bool value);
  /// value brought within the setting's range.
  void Write(const IntSetting& setting, int value);
  void Write(const TextSetting& setting, const QString& value);
  /// The first maxCount of values.
  void Write(const TextListSetting& setting, const QStringList& values);
  void Write(const RectSetting& setting, const QRect& value);
  void Write(const RecordSetting& setting, const VYRPrefs& prefs);
  /// Removes the key: the setting reads as its default again.
  void Forget(const char* key);
  bool Holds(const char* key) const;

  /// Writes what was changed to the file. False when the file could not be
  /// written (a read-only or full settings folder); the caller tells the
  /// user (TellSettingsNotStored), and the next save tries again.
  bool Save();

 private:
  std::unique_ptr<QSettings> mFile;
};
