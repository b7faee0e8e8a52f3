/*
 * Warns once per run that settings cannot be stored; the store is opened only to name its file.
 */
#include "app/SettingsTrouble.h"

#include <QSettings>

#include "app/ShellStrings.h"
#include "app/UserMessage.h"

void TellSettingsNotStored() {
  static bool told = false;
  if (told) return;
  // Set before TellUser, so a call made during it returns at once.
  told = true;
  const QSettings store(QSettings::NativeFormat, QSettings::UserScope, kSettingsApplication);
  TellUser(kShellTitle, QStringLiteral("The settings cannot be written to \"%1\": the karaoke window's place "
                                       "and font and the recent songs will not be remembered.")
                            .arg(store.fileName()));
}
