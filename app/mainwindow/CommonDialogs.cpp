#include "app/mainwindow/CommonDialogs.h"

#include <algorithm>

#include <QAbstractItemView>
#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QFontDialog>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QScreen>
#include <QTextEdit>
#include <QTreeView>

#include "app/karaokewindow/KaraokeDialog.h"
#include "app/mainwindow/PrefsApply.h"
#include "app/settings/PrefsStore.h"
#include "app/mainwindow/RecentSongs.h"
#include "app/settings/SettingsTrouble.h"
#include "app/ShellGlobals.h"
#include "karaoke/CWinKar.h"
#include "karaoke/LogFontQt.h"

namespace {

// Karaoke collections name their songs with long shared beginnings ("Artist -
// Album - 01 ..."), which Qt's list at its own size (624x412) cut to identical
// rows: the detail view, its names column taking the room the others leave and
// cut in the middle when still too long, at seven tenths of the screen each way.
void FitToNames(QFileDialog* dialog, const QWidget* owner) {
  dialog->setViewMode(QFileDialog::Detail);
  for (QAbstractItemView* view : dialog->findChildren<QAbstractItemView*>()) view->setTextElideMode(Qt::ElideMiddle);
  if (auto* details = dialog->findChild<QTreeView*>(QStringLiteral("treeView"))) {
    details->header()->setStretchLastSection(false);
    details->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  }
  const QScreen* screen = owner && owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  const QSize area = screen->availableGeometry().size();
  const QSize least = dialog->sizeHint();
  dialog->resize(std::min(area.width(), std::max(least.width(), area.width() * 7 / 10)),
                 std::min(area.height(), std::max(least.height(), area.height() * 7 / 10)));
}

}  // namespace

void DoOpenDialog(QWidget* owner, const std::function<void(const QStringList&)>& open) {
  QFileDialog dialog(owner);
  FitToNames(&dialog, owner);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  if (const QString folder = LastSongFolder(); !folder.isEmpty()) dialog.setDirectory(folder);
  // Several songs chosen at once go to the queue.
  dialog.setFileMode(QFileDialog::ExistingFiles);
  // Qt's dialog matches the patterns whatever the case of a name (SONG.MID);
  // "All files" is there for songs saved under other names.
  dialog.setNameFilters({QStringLiteral("MIDI and karaoke files, playlists (*.mid *.midi *.kar *.rmi *.m3u *.m3u8)"),
                         QStringLiteral("All files (*)")});
  if (dialog.exec() != QDialog::Accepted) return;
  if (open) open(dialog.selectedFiles());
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
