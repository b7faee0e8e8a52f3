/*
 * Converts between typed settings and the untyped values of one QSettings file. The type of the
 * setting passed in picks the overload, and with it the conversion, limits and default. Each store
 * object opens the file for itself, and writes stay in memory until Save syncs them and reports
 * the status.
 */
#include "app/settings/SettingsStore.h"

#include <algorithm>

#include <QByteArray>
#include <QSettings>

#include "app/settings/StoredValues.h"

namespace {
/// The settings' application name: the file is <name>.conf.
constexpr const char* kSettingsApplication = "TovelsMidiPlayer";
}  // namespace

SettingsStore::SettingsStore()
    : mFile(std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, kSettingsApplication)) {}

// Needs the complete QSettings, which the header only declares.
SettingsStore::~SettingsStore() = default;

QString SettingsStore::FileName() const { return mFile->fileName(); }

bool SettingsStore::Readable() const {
  // The list of keys is thrown away; the call is there to force the read, without which status
  // would have nothing to report.
  mFile->allKeys();  // the file is read at the first look inside
  return mFile->status() != QSettings::FormatError;
}

bool SettingsStore::Read(const BoolSetting& setting) const {
  return StoredBool(mFile->value(setting.key), setting.fallback);
}

int SettingsStore::Read(const IntSetting& setting) const {
  bool ok = false;
  // Read wide: a number beyond an int would otherwise come back cut to 32 bits.
  const qlonglong stored = mFile->value(setting.key).toLongLong(&ok);
  // With a range of 0 to 60000 and a default of 2000, a stored 90000 reads as 60000, while "abc"
  // or a missing key reads as 2000.
  return ok ? static_cast<int>(std::clamp<qlonglong>(stored, setting.min, setting.max)) : setting.fallback;
}

QString SettingsStore::Read(const TextSetting& setting) const { return mFile->value(setting.key).toString(); }

QStringList SettingsStore::Read(const TextListSetting& setting) const {
  // A list of one is stored as its text alone, and read back as a list of one.
  return mFile->value(setting.key).toStringList().mid(0, setting.maxCount);
}

QRect SettingsStore::Read(const RectSetting& setting) const {
  const QRect stored = mFile->value(setting.key).toRect();
  // A rectangle without width or height is not valid either, and comes back as the same null one
  // as a missing key.
  return stored.isValid() ? stored : QRect();
}

QVariantMap SettingsStore::Read(const MapSetting& setting) const { return mFile->value(setting.key).toMap(); }

std::optional<VYRPrefs> SettingsStore::Read(const RecordSetting& setting) const {
  const QByteArray stored = mFile->value(setting.key).toByteArray();
  // A missing key gives an empty array, so it is turned down by its size like any other record of
  // the wrong length.
  return DecodeVYRPrefs(reinterpret_cast<const uint8_t*>(stored.constData()), static_cast<std::size_t>(stored.size()));
}

void SettingsStore::Write(const BoolSetting& setting, bool value) { mFile->setValue(setting.key, value); }

void SettingsStore::Write(const IntSetting& setting, int value) {
  // Clamped here as well as on reading, so the file does not get a number outside the range from
  // this call.
  mFile->setValue(setting.key, std::clamp(value, setting.min, setting.max));
}

void SettingsStore::Write(const TextSetting& setting, const QString& value) { mFile->setValue(setting.key, value); }

void SettingsStore::Write(const TextListSetting& setting, const QStringList& values) {
  mFile->setValue(setting.key, values.mid(0, setting.maxCount));
}

void SettingsStore::Write(const RectSetting& setting, const QRect& value) { mFile->setValue(setting.key, value); }

void SettingsStore::Write(const RecordSetting& setting, const VYRPrefs& prefs) {
  const VYRPrefsBytes bytes = EncodeVYRPrefs(prefs);
  // QByteArray copies the bytes, so the local array may go out of scope before the file is
  // written.
  mFile->setValue(setting.key,
                  QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));
}

void SettingsStore::Forget(const char* key) { mFile->remove(key); }

bool SettingsStore::Holds(const char* key) const { return mFile->contains(key); }

bool SettingsStore::Save() {
  mFile->sync();
  return mFile->status() == QSettings::NoError;
}
