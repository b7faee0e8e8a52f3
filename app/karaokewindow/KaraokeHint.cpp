/*
 * Lays a centred label over the karaoke window and has an event filter decide when it shows.
 * Changes of the window's state, size or visibility and changes of the lyrics text lead to the
 * same Update(), which tests both conditions afresh.
 */
#include "app/karaokewindow/KaraokeHint.h"

#include <algorithm>

#include <QEvent>
#include <QLabel>
#include <QTextDocument>
#include <QTextEdit>

#include "app/karaokewindow/KaraokeDialog.h"

namespace {

class HintWatcher : public QObject {
 public:
  // The watcher is the label's child, and the label the window's, so all three go together.
  HintWatcher(KaraokeDialog* window, QLabel* hint) : QObject(hint), mWindow(window), mHint(hint) {}
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::WindowStateChange || e->type() == QEvent::Resize || e->type() == QEvent::Show)
      Update();
    // False lets the window handle the event as usual.
    return false;
  }
  void Update() {
    const QTextEdit* lyrics = mWindow->LyricsControl();
    const bool show = mWindow->isFullScreen() && lyrics->document()->toPlainText().trimmed().isEmpty();
    if (!show) {
      mHint->hide();
      return;
    }
    QPalette pal = mHint->palette();
    pal.setColor(QPalette::WindowText, lyrics->palette().color(QPalette::Text));
    mHint->setPalette(pal);
    QFont font = lyrics->font();
    // A sixteenth of the height, so 67 pixels at 1080, and never under 16.
    font.setPixelSize(std::max(16, mWindow->height() / 16));
    mHint->setFont(font);
    mHint->setGeometry(mWindow->rect());
    mHint->raise();
    mHint->show();
  }

 private:
  KaraokeDialog* mWindow;
  QLabel* mHint;
};

}  // namespace

void InstallKaraokeHint(KaraokeDialog* window) {
  auto* hint = new QLabel(QString::fromUtf8("VYR Karaoke\n\nCtrl+O opens a song\nF11 or Esc leaves full screen"),
                          window);
  hint->setObjectName(QStringLiteral("fullScreenHint"));
  hint->setAlignment(Qt::AlignCenter);
  hint->setAttribute(Qt::WA_TransparentForMouseEvents);
  hint->hide();
  auto* watcher = new HintWatcher(window, hint);
  window->installEventFilter(watcher);
  // With hint as context the connection is cut when the label, and with it the watcher, is
  // destroyed.
  QObject::connect(window->LyricsControl(), &QTextEdit::textChanged, hint, [watcher] { watcher->Update(); });
}
