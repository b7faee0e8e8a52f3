#pragma once
// The position slider: a left click puts the thumb where it was clicked and
// holds it there as if it had been dragged from there, so that its release
// moves playback to the point clicked (a plain slider steps a page).
#include <QSlider>

class SeekSlider : public QSlider {
 public:
  explicit SeekSlider(QWidget* parent);
};
