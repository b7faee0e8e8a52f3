#pragma once
// Where a window stands with the frame its window manager put around it.
#include <QRect>

class QWidget;

/// w's frame as the window system has it now, once shown; before, what Qt
/// assumes (the client rectangle while no frame is known).
QRect FrameOnScreen(const QWidget* w);
