#pragma once
// Where a window stands with the frame its window manager put around it, and
// where a window first shown goes so that it covers none of the others.
#include <optional>
#include <vector>

#include <QPointer>
#include <QRect>

class QWidget;

/// w's frame as the window system has it now, once shown; before, what Qt
/// assumes (the client rectangle while no frame is known).
QRect FrameOnScreen(const QWidget* w);
/// Where to put the client area of a window not shown yet, at the first of
/// sizes that finds room: covering none of windows that are shown (frames
/// included, the window's own frame taken as the first one's), nearest the
/// first of them, on its screen. None when no size finds room or no window
/// is shown.
std::optional<QRect> ClearPlace(const std::vector<QSize>& sizes, const std::vector<QPointer<QWidget>>& windows);
/// Where to put the client area of a window of size not shown yet over
/// window: its frame's top-left corner at window's, inside window's screen.
QRect PlaceOver(const QSize& size, const QWidget* window);
