#include "app/CommonDialogs.h"

#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QFontDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QTextEdit>

#include "app/KaraokeDialog.h"
#include "app/PrefsApply.h"
#include "app/PrefsStore.h"
#include "app/RecentSongs.h"
#include "app/SettingsTrouble.h"
#include "app/ShellGlobals.h"
#include "app/QueuePlayer.h"
#include "karaoke/CWinKar.h"
#include "karaoke/LogFontQt.h"

void DoOpenDialog(QWidget* owner) {
  QFileDialog dialog(owner);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  if (const QString folder = LastSongFolder(); !folder.isEmpty()) dialog.setDirectory(folder);
  // Several songs chosen at once go to the queue.
  dialog.setFileMode(QFileDialog::ExistingFiles);
  // Qt's dialog matches the patterns whatever the case of a name (SONG.MID);
  // "All files" is there for songs saved under other names.
  dialog.setNameFilters({QStringLiteral("MIDI and karaoke files, playlists (*.mid *.midi *.kar *.rmi *.m3u *.m3u8)"),
                         QStringLiteral("All files (*)")});
  if (dialog.exec() != QDialog::Accepted) return;
  if (gQueuePlayer) gQueuePlayer->Open(dialog.selectedFiles());
}

void DoFontDialog(QWidget* owner) {
  if (!gKarDisplay || !gKaraokeDialog) return;
  const QTextEdit* control = gKaraokeDialog->LyricsControl();
  QFontDialog dialog(FontFromLogFont(gKarDisplay->GetFont()).value_or(control->font()), owner);
  // Only the font is chosen here: colour and effects belong to the display.
  // The sample shares the effects' rows: it keeps their height, or it would
  // collapse to nothing once they are hidden.
  const auto* sampleEdit = dialog.findChild<QLineEdit*>(QStringLiteral("qt_fontDialog_sampleEdit"));
  auto* sample = sampleEdit ? qobject_cast<QGroupBox*>(sampleEdit->parentWidget()) : nullptr;
  for (QGroupBox* group : dialog.findChildren<QGroupBox*>()) {
    if (!group->findChild<QCheckBox*>()) continue;
    if (sample) sample->setMinimumHeight(group->sizeHint().height() + sample->sizeHint().height());
    group->hide();
  }
  if (dialog.exec() != QDialog::Accepted) return;
  gKarDisplay->SetFont(LogFontFromFont(dialog.selectedFont(), control->logicalDpiY()));
  UpdatePrefs();
  if (!SaveVYRPrefs()) TellSettingsNotStored();
}
