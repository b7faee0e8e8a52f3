#pragma once
// The karaoke window's lyrics drawn offscreen: the window's own display
// (CWinKar on a text control), its layout, fitting, colours and scrolling,
// painted into a picture at each instant a video asks for. The scroll that
// the window animates on its clock follows the video's time instead.
#include <cstdint>
#include <memory>

#include <QImage>

#include "karaoke/KarDisplay.h"

class KaraokeScreen {
 public:
  /// A screen of width x height pixels, in the Classic colours. Needs a
  /// QApplication.
  KaraokeScreen(int width, int height);
  ~KaraokeScreen();
  KaraokeScreen(const KaraokeScreen&) = delete;
  KaraokeScreen& operator=(const KaraokeScreen&) = delete;

  /// What the karaoke engine draws on.
  KarDisplay* Display();
  /// Brings scrolls under way to instant us (on the video's time) and tells
  /// whether the picture differs from the one painted last.
  bool Changed(int64_t us);
  /// Paints the screen as it stands.
  const QImage& Paint();

 private:
  struct Impl;
  std::unique_ptr<Impl> mImpl;
};
