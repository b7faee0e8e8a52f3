#include "app/karaokewindow/SingerScreen.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include "app/karaokewindow/KaraokeDialog.h"
#include "app/karaokewindow/KaraokeFullScreen.h"
#include "app/ShellGlobals.h"
#include "app/WindowFrame.h"

namespace {

QPointer<QWidget> gMainWindow;

/// Hears every window of the application being hidden.
class HiddenWindowWatch : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Hide) return false;
    auto* window = qobject_cast<QWidget*>(watched);
    if (!window || !window->isWindow() || window == gKaraokeDialog || !KaraokeFullScreen()) return false;
    // A menu or a tooltip over the lyrics closes without taking the window's place.
    if (window->windowType() == Qt::Popup || window->windowType() == Qt::ToolTip) return false;
    if (!FrameOnScreen(window).intersects(gKaraokeDialog->geometry())) return false;
    // After the window system has given the focus back to the window's owner.
    QTimer::singleShot(0, gKaraokeDialog, [] {
      if (KaraokeFullScreen() && !gEndRequested) gKaraokeDialog->ShowInFront();
    });
    return false;
  }
};

}  // namespace

QWidget* DialogOwner() {
  if (KaraokeFullScreen()) {
    const QScreen* singers = gKaraokeDialog->screen();
    if (gMainWindow && gMainWindow->screen() != singers) return gMainWindow;
    return gKaraokeDialog;
  }
  if (QWidget* active = QApplication::activeWindow()) return active;
  return gMainWindow;
}

void KeepLyricsInFront(QWidget* mainWindow) {
  gMainWindow = mainWindow;
  static QPointer<HiddenWindowWatch> watch;
  if (!watch) {
    watch = new HiddenWindowWatch(qApp);
    qApp->installEventFilter(watch);
  }
}
