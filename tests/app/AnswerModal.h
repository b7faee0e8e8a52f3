#pragma once
// Answering a modal dialog that a call opens and waits on (exec), from a timer
// of the same thread.
#include <functional>

#include <QApplication>
#include <QTimer>

/// Runs answer on the modal dialog of type T once it is up.
template <typename T>
void AnswerModal(std::function<void(T*)> answer) {
  auto* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, poll, [poll, answer] {
    if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) {
      poll->stop();
      poll->deleteLater();
      answer(dialog);
    }
  });
  poll->start(10);
}
