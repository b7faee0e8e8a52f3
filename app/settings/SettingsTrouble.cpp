/*
 * Deals with the two ways the settings file can fail, telling the user in each case.
 * SetDamagedSettingsAside has to run before other code opens the settings, as it moves the file
 * away.
 */
#include "app/settings/SettingsTrouble.h"

#include <QDateTime>
#include <QFile>

#include "app/ShellStrings.h"
#include "app/UserMessage.h"
#include "app/settings/SettingsStore.h"

void TellSettingsNotStored() {
  static bool told = false;
  if (told) return;
  // Set before the message goes out, so that a call made meanwhile returns at once.
  told = true;
  TellUser(kShellTitle, QStringLiteral("The settings cannot be written to \"%1\": the karaoke window's place "
                                       "and font and the recent songs will not be remembered.")
                            .arg(SettingsStore().FileName()));
}

void SetDamagedSettingsAside() {
  QString file;
  {
    // The inner block destroys this store before the rename, so no QSettings object here still
    // holds the file.
    const SettingsStore store;
    if (store.Readable()) return;
    file = store.FileName();
  }
  const QString aside =
      file + QStringLiteral(".damaged-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
  // QFile::rename does not overwrite, so an existing file of that name also ends up here.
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
