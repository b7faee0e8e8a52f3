#include "app/UserMessage.h"

#include <cstdio>

#include <QMessageBox>

#include "app/SingerScreen.h"

namespace {

void ShowMessageBox(const QString& title, const QString& text) {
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
