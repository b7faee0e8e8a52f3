#pragma once
// Progress for work that runs off the user-interface thread: nothing for the
// first half second, then a small window that does not block the others,
// saying what is being done (and how far, when that is known).
#include <QObject>
#include <QPointer>
#include <QProgressDialog>
#include <QString>
#include <QTimer>

class QWidget;

class BusyIndicator : public QObject {
 public:
  explicit BusyIndicator(QWidget* parent);
  ~BusyIndicator() override;

  /// Work begins (or goes on under a new label); shown once it has run for
  /// half a second.
  void Begin(const QString& label);
  /// How far the work has come, when it counts steps.
  void Progress(int done, int total);
  /// The work is done: hidden.
  void End();
  /// True while the indicator is on screen.
  bool Shown() const;

  static constexpr int kDelayMs = 500;

 private:
  QWidget* mParent;
  QPointer<QProgressDialog> mDialog;  // a child of the parent, which may go first
  QTimer mDelay;
  QString mLabel;
  int mDone = 0, mTotal = 0;
  bool mBusy = false;
};
