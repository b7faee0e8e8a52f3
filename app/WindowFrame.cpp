#include "app/WindowFrame.h"

#include <QWidget>
#include <QWindow>

QRect FrameOnScreen(const QWidget* w) {
  // A widget learns its frame only when it is moved or resized: a frame the
  // window manager puts around it later, without moving it (slow to come on
  // a busy machine), is missing there. Its native window reads the frame
  // whenever the window manager changes it.
  if (const QWindow* window = w->windowHandle(); window && w->isVisible()) return window->frameGeometry();
  return w->frameGeometry();
}
