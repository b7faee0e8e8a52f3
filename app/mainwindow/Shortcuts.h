#pragma once
// The player's keys, the same in each of its windows: Space plays, pauses and
// continues; S or Escape stops (Escape first leaves full screen); Left and
// Right seek 5 s; Home goes to the start; + and - move the key; ] and [ the
// tempo; K shows the karaoke window; Ctrl+O opens a song; Ctrl+D the Sound
// dialog; F11 makes the karaoke window full screen; Page Down and Page Up play
// the queue's next and previous song; Q shows the Queue window; L the Library
// window; G turns the guide (the melody) off and on. The controls' tooltips name their keys.
// The up-next screen may take Space first (SpaceFirstTo).
#include <functional>

#include "app/WindowActions.h"

class QWidget;
class MainDialog;

/// Gives window the player's keys; those that reach another window, the
/// queue or the guide run actions.
void InstallShortcuts(QWidget* window, const WindowActions& actions);
/// Tooltips naming the keys on the main window's controls.
void DescribeShortcuts(MainDialog* dlg);
/// Space asks take first (the up-next screen holding its pause); it plays,
/// pauses and continues when take is empty or says it did not take the key.
void SpaceFirstTo(std::function<bool()> take);
