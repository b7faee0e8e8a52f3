#include "app/WindowFrame.h"

#include <QWidget>
#include <QWindow>

#include "app/karaokewindow/ClearSpot.h"
#include "app/karaokewindow/ScreenFit.h"

QRect FrameOnScreen(const QWidget* w) {
  // A widget learns its frame only when it is moved or resized: a frame the
  // window manager puts around it later, without moving it (slow to come on
  // a busy machine), is missing there. Its native window reads the frame
  // whenever the window manager changes it.
  if (const QWindow* window = w->windowHandle(); window && w->isVisible()) return window->frameGeometry();
  return w->frameGeometry();
}

namespace {

// How a window not framed yet will stand once framed like other is.
struct FrameLike {
  QRect otherFrame;
  QSize frameRoom;
  QPoint clientOffset;
  QRect area;
};

FrameLike FrameLikeThatOf(const QWidget* other) {
  const QRect frame = FrameOnScreen(other), client = other->geometry();
  return {frame, QSize(frame.width() - client.width(), frame.height() - client.height()),
          client.topLeft() - frame.topLeft(), AvailableAreaFor(frame)};
}

}  // namespace

std::optional<QRect> ClearPlace(const std::vector<QSize>& sizes, const std::vector<QPointer<QWidget>>& windows) {
  std::vector<QRect> avoid;
  for (const QWidget* w : windows)
    if (w && w->isVisible() && !w->isMinimized()) avoid.push_back(FrameOnScreen(w));
  const QWidget* first = windows.empty() ? nullptr : windows.front().data();
  if (!first || avoid.empty()) return std::nullopt;
  // Frames differ (a window of fixed size may have thinner borders): room for
  // the largest, and the first one's screen.
  FrameLike like = FrameLikeThatOf(first);
  for (const QWidget* w : windows)
    if (w && w->isVisible() && !w->isMinimized()) {
      const FrameLike other = FrameLikeThatOf(w);
      if (other.frameRoom.width() + other.frameRoom.height() > like.frameRoom.width() + like.frameRoom.height()) {
        like.frameRoom = other.frameRoom;
        like.clientOffset = other.clientOffset;
      }
    }
  for (const QSize& size : sizes)
    if (const std::optional<QPoint> spot = ClearSpot(size + like.frameRoom, like.otherFrame, avoid, like.area))
      return QRect(*spot + like.clientOffset, size);
  return std::nullopt;
}

QRect PlaceOver(const QSize& size, const QWidget* window) {
  const FrameLike like = FrameLikeThatOf(window);
  // The client area is placed: the window manager puts the frame around it.
  const QRect frame = ClampToArea(QRect(like.otherFrame.topLeft(), size + like.frameRoom), like.area);
  return QRect(frame.topLeft() + like.clientOffset, size);
}
