#pragma once
// The songs the singers sang, this evening and before, with the key and tempo
// each was sung at, the latest first.
#include <QDialog>

class LibraryDb;
class QTreeWidget;

class SingerHistoryView : public QDialog {
 public:
  /// db nil: the history cannot be read, and the view says so.
  SingerHistoryView(LibraryDb* db, QWidget* parent);
  QTreeWidget* List() const { return mList; }

 private:
  QTreeWidget* mList;
};
