/*
 * Runs a one-shot timer from Begin and creates the dialog only when it fires, so work that ends
 * sooner shows nothing. Progress and labels are stored meanwhile, and the timer's handler copies
 * them in.
 */
#include "app/BusyIndicator.h"

#include <QProgressDialog>

BusyIndicator::BusyIndicator(QWidget* parent) : QObject(parent), mParent(parent) {
  mDelay.setSingleShot(true);
  mDelay.setInterval(kDelayMs);
  connect(&mDelay, &QTimer::timeout, this, [this] {
    if (!mBusy) return;
    if (!mDialog) {
      mDialog = new QProgressDialog(mParent);
      mDialog->setWindowModality(Qt::NonModal);
      mDialog->setCancelButton(nullptr);
      // With auto-reset and auto-close on, reaching the total would hide the dialog before End.
      mDialog->setAutoReset(false);
      mDialog->setAutoClose(false);
      mDialog->setWindowTitle(QStringLiteral("Working"));
    }
    mDialog->setLabelText(mLabel);
    mDialog->setRange(0, mTotal);  // 0 to 0: busy, no figure
    mDialog->setValue(mDone);
    mDialog->show();
  });
}

BusyIndicator::~BusyIndicator() { delete mDialog; }

void BusyIndicator::Begin(const QString& label) {
  mLabel = label;
  mDone = mTotal = 0;
  // A second Begin while busy does not restart the wait, so relabelling cannot postpone the
  // window.
  if (!mBusy) mDelay.start();
  mBusy = true;
  if (Shown()) {
    mDialog->setLabelText(label);
    mDialog->setRange(0, 0);
  }
}

void BusyIndicator::Progress(int done, int total) {
  mDone = done;
  mTotal = total;
  if (Shown()) {
    mDialog->setRange(0, total);
    mDialog->setValue(done);
  }
}

void BusyIndicator::End() {
  mBusy = false;
  mDelay.stop();
  if (mDialog) mDialog->hide();
}

bool BusyIndicator::Shown() const { return mDialog && mDialog->isVisible(); }
