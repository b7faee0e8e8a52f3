/*
 * Fills a dialog once, in its constructor, with a row for each song the library's history returns.
 * Nothing refreshes it later, so newer songs need a new dialog, and the database is not kept after
 * construction. A missing or failing database leaves the table empty and puts the reason in a
 * label below it.
 */
#include "app/queue/SingerHistoryView.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/PlainText.h"
#include "app/ShellStrings.h"
#include "library/LibraryDb.h"

namespace {
// number() writes a minus but no plus, so the plus is added here: 2 gives "+2", -3 gives "-3", 0
// stays "0".
QString KeyText(int key) { return key > 0 ? QStringLiteral("+%1").arg(key) : QString::number(key); }
}  // namespace

SingerHistoryView::SingerHistoryView(LibraryDb* db, QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Singers' history \u2014 %1").arg(kShellTitle));
  setObjectName(QStringLiteral("singerHistory"));
  mList = new QTreeWidget(this);
  mList->setObjectName(QStringLiteral("historyList"));
  mList->setRootIsDecorated(false);
  mList->setHeaderLabels({QStringLiteral("Singer"), QStringLiteral("Song"), QStringLiteral("Sung"),
                          QStringLiteral("Key"), QStringLiteral("Tempo")});
  auto* note = new QLabel(this);
  note->setTextFormat(Qt::PlainText);
  std::vector<SungSong> history;
  // A library error becomes the note's text, so the dialog still opens.
  try {
    if (db) history = db->History();
    else note->setText(QStringLiteral("The song library cannot be used: no history is kept."));
  } catch (const LibraryError& e) {
    note->setText(QString::fromStdString(e.what()));
  }
  for (const SungSong& sung : history) {
    auto* row = new QTreeWidgetItem(mList);
    row->setText(0, QString::fromStdString(sung.singer));
    row->setText(1, QString::fromStdString(sung.title));
    // The path is read in the local 8-bit encoding, while singer and title are read as UTF-8.
    row->setToolTip(1, PlainToolTip(QString::fromLocal8Bit(sung.path.c_str())));
    row->setText(2, QDateTime::fromSecsSinceEpoch(sung.sungAt).toString(QStringLiteral("yyyy-MM-dd HH:mm")));
    row->setText(3, KeyText(sung.key));
    row->setText(4, QStringLiteral("%1 %").arg(sung.tempo));
  }
  // Done after the rows are in, as the widths come from their texts.
  for (int column = 0; column < mList->columnCount(); ++column) mList->resizeColumnToContents(column);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(mList);
  // An empty note would still take up space in the layout, so it is deleted before it gets there.
  if (!note->text().isEmpty()) layout->addWidget(note);
  else delete note;
  layout->addWidget(buttons);
  resize(600, 360);
}
