#pragma once
// The singer's controls under the main window's slider: Key (-, value, +),
// Tempo (-, value in %, +; a double-click on a value puts it back), the
// volume slider, the guide (the melody heard or not: app/singing/MelodyGuide.h), the
// Channels and Library buttons. The values follow the engine, whoever changed them.
#include <QWidget>

#include "app/WindowActions.h"

class QLabel;
class QToolButton;
struct DialogBaseUnits;

class ControlsRow : public QWidget {
 public:
  /// The row's height in dialog units, frame included.
  static constexpr int kHeight = 20;

  /// Builds the row in parent at y (dialog units), as wide as the window's
  /// frames; the buttons run the player actions, the guide and the Channels
  /// and Library buttons those of actions.
  ControlsRow(QWidget* parent, const DialogBaseUnits& units, int y, const WindowActions& actions);

  /// Shows the engine's key and tempo. User-interface thread only.
  void Refresh();

 private:
  QLabel* mKey;
  QLabel* mTempo;
  QToolButton* mGuide;
};
