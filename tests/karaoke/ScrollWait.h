#pragma once
// Waiting for the karaoke display's smooth scroll to come to rest.
#include <QAbstractAnimation>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextEdit>
#include <QThread>
#include <QVariantAnimation>

/// Serves events until the display's scroll on edit has stopped; false when
/// it still runs after a minute (generous: a stalled machine only makes it
/// take longer).
inline bool FinishScrolling(QTextEdit& edit) {
  auto* scroll = edit.findChild<QVariantAnimation*>();
  if (!scroll) return false;
  QElapsedTimer waited;
  waited.start();
  while (scroll->state() == QAbstractAnimation::Running && waited.elapsed() < 60000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(5);
  }
  return scroll->state() == QAbstractAnimation::Stopped;
}
