/*
 * Runs a modal dialog with an editable list of names, the current one first, then those in the
 * queue's rotation, and returns the text with its spaces tidied. Cancelling gives nullopt, which
 * callers must keep apart from an accepted empty name.
 */
#include "app/queue/SingerNameDialog.h"

#include <QInputDialog>

#include "app/queue/QueuePlayer.h"

std::optional<QString> AskSingerName(QWidget* parent, const QueuePlayer& queue, const QString& title,
                                     const QString& current) {
  QStringList names;
  if (!current.isEmpty()) names.push_back(current);
  for (const evening::Singer& singer : queue.Rotation().Singers()) {
    const QString name = QString::fromStdString(singer.name);
    if (!name.isEmpty() && !names.contains(name)) names.push_back(name);
  }
  QInputDialog dialog(parent);
  dialog.setObjectName(QStringLiteral("singerName"));
  dialog.setWindowTitle(title);
  dialog.setLabelText(QStringLiteral("Singer (empty for none):"));
  dialog.setComboBoxItems(names);
  dialog.setComboBoxEditable(true);
  // Set after the items, so an empty current shows an empty field instead of the first name
  // listed.
  dialog.setTextValue(current);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.textValue().simplified();
}
