/*
 * Reports settings that cannot be written, and renames a settings file that cannot be parsed so
 * that a new one can take its place.
 */
#include "app/SettingsTrouble.h"

#include <QDateTime>
#include <QFile>
#include <QSettings>

#include "app/ShellStrings.h"
#include "app/UserMessage.h"

void TellSettingsNotStored() {
  // One message per run, however many later writes fail.
  static bool told = false;
  if (told) return;
  told = true;
  const QSettings store(QSettings::NativeFormat, QSettings::UserScope, kSettingsApplication);
  TellUser(kShellTitle, QStringLiteral("The settings cannot be written to \"%1\": the karaoke window's place "
                                       "and font and the recent songs will not be remembered.")
                            .arg(store.fileName()));
}

void SetDamagedSettingsAside() {
  QString file;
  {
    // The inner block ends this store before the file is renamed.
    const QSettings store(QSettings::NativeFormat, QSettings::UserScope, kSettingsApplication);
    store.allKeys();  // the file is read at the first look inside
    // A missing file gives no error and an inaccessible one a different status, so both are left
    // alone.
    if (store.status() != QSettings::FormatError) return;
    file = store.fileName();
  }
  // QFile::rename does not overwrite, so the time in the name keeps an earlier damaged copy from
  // blocking this one.
  const QString aside =
      file + QStringLiteral(".damaged-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
  if (!QFile::rename(file, aside)) {
    TellUser(kShellTitle, QStringLiteral("The settings file \"%1\" is damaged and cannot be put aside: the "
                                         "player starts with its default settings.")
                              .arg(file));
    return;
  }
  TellUser(kShellTitle, QStringLiteral("The settings file \"%1\" is damaged: it was kept as \"%2\", and the "
                                       "player starts with fresh settings.")
                            .arg(file, aside));
}
