#include "app/UserMessage.h"

#include <cstdio>

#include <QApplication>
#include <QDialog>
#include <QMessageBox>

#include "app/karaokewindow/SingerScreen.h"

namespace {

bool gQuitting = false;

void ShowMessageBox(const QString& title, const QString& text) {
  if (gQuitting) return;
  // Over the window the user works in, never over the full-screen lyrics of
  // another screen. The text names files and songs: never taken for markup.
  QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, DialogOwner());
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

UserMessageSink& Sink() {
  static UserMessageSink sink = ShowMessageBox;
  return sink;
}

}  // namespace

void TellUser(const QString& title, const QString& text) {
  std::fprintf(stderr, "vyrplayer: %s\n", text.toLocal8Bit().constData());
  std::fflush(stderr);
  Sink()(title, text);
}

UserMessageSink SetUserMessageSink(UserMessageSink sink) {
  UserMessageSink previous = std::move(Sink());
  Sink() = sink ? std::move(sink) : UserMessageSink(ShowMessageBox);
  return previous;
}

void QuitQuietly() {
  gQuitting = true;
  // The innermost first: each rejected dialog leaves the stack of modal ones,
  // and its event loop returns once those above it have.
  while (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
    modal->reject();
    if (QApplication::activeModalWidget() == modal) break;
  }
}

void QuitQuietlyOff() { gQuitting = false; }
