#pragma once
// The player's volume: a slider in the main window's controls row, the keys
// Ctrl+Up and Ctrl+Down, and the setting "volume" (0..100 %, kept between
// runs beside the preferences record). It acts on the engine's volume, which
// the output device receives as the Master Volume message. Its right-click
// menu holds "Match loudness" (app/SongLevel).
#include <QSlider>

constexpr int kVolumeStep = 5;

class VolumeControl : public QSlider {
 public:
  /// A slider in parent showing the engine's volume, after giving the engine
  /// the stored one.
  explicit VolumeControl(QWidget* parent);
  ~VolumeControl() override;

 private:
  void Show(int percent);
};

/// The volume up or down by percent (clamped to 0..100), stored, shown.
/// User-interface thread only.
void StepVolume(int percent);
