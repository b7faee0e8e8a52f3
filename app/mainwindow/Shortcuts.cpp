/*
 * Ties keys to player actions through one table, built anew for each window that asks.
 * InstallShortcuts makes a shortcut for each key in a row, and the keys of a row share its action.
 * Space and the stop keys go through small functions that decide at the moment of the press what
 * the key means. The tooltips are a separate table of text, so a changed key has to be changed
 * there too.
 */
#include "app/mainwindow/Shortcuts.h"

#include <functional>

#include <QKeySequence>
#include <QShortcut>

#include "app/mainwindow/CommonDialogs.h"
#include "app/karaokewindow/KaraokeFullScreen.h"
#include "app/mainwindow/MainDialog.h"
#include "app/mainwindow/PlayerActions.h"
#include "app/karaokewindow/SingerScreen.h"
#include "app/mainwindow/VolumeControl.h"

namespace {
struct Binding {
  std::vector<QKeySequence> keys;
  std::function<void()> action;
};

std::function<bool()> gSpaceTaker;

void SpaceKey() {
  // An empty taker counts as not taking the key; one that returns true ends the matter here, and
  // playback is left alone.
  if (!gSpaceTaker || !gSpaceTaker()) PlayPauseOrContinue();
}

// In full screen the first press only leaves it and the song plays on; a second press stops the
// song.
void StopOrLeaveFullScreen() {
  if (KaraokeFullScreen())
    SetKaraokeFullScreen(false);
  else
    StopPlayback();
}

std::vector<Binding> Bindings(const WindowActions& actions) {
  return {
      {{QKeySequence(Qt::Key_Space)}, SpaceKey},
      {{QKeySequence(Qt::Key_S), QKeySequence(Qt::Key_Escape)}, StopOrLeaveFullScreen},
      {{QKeySequence(Qt::Key_Left)}, [] { SeekBySeconds(-kSeekStepSeconds); }},
      {{QKeySequence(Qt::Key_Right)}, [] { SeekBySeconds(kSeekStepSeconds); }},
      {{QKeySequence(Qt::Key_Home)}, SeekToStart},
      // + without Shift is = on most layouts.
      {{QKeySequence(Qt::Key_Plus), QKeySequence(Qt::Key_Equal)}, [] { StepKey(+1); }},
      {{QKeySequence(Qt::Key_Minus)}, [] { StepKey(-1); }},
      {{QKeySequence(Qt::Key_BracketRight)}, [] { StepTempo(+kTempoStep); }},
      {{QKeySequence(Qt::Key_BracketLeft)}, [] { StepTempo(-kTempoStep); }},
      {{QKeySequence(Qt::CTRL | Qt::Key_Up)}, [] { StepVolume(+kVolumeStep); }},
      {{QKeySequence(Qt::CTRL | Qt::Key_Down)}, [] { StepVolume(-kVolumeStep); }},
      {{QKeySequence(Qt::Key_K)}, ShowKaraokeWindow},
      {{QKeySequence(Qt::CTRL | Qt::Key_O)}, [open = actions.openSongs] { DoOpenDialog(DialogOwner(), open); }},
      {{QKeySequence(Qt::CTRL | Qt::Key_D)}, OrNothing(actions.showSound)},
      {{QKeySequence(Qt::Key_F11)}, ToggleKaraokeFullScreen},
      {{QKeySequence(Qt::Key_PageDown)}, OrNothing(actions.playNext)},
      {{QKeySequence(Qt::Key_PageUp)}, OrNothing(actions.playPrevious)},
      {{QKeySequence(Qt::Key_Q)}, OrNothing(actions.showQueue)},
      {{QKeySequence(Qt::Key_L)}, OrNothing(actions.showLibrary)},
      {{QKeySequence(Qt::Key_G)}, OrNothing(actions.toggleGuide)},
  };
}
}  // namespace

// Run this once per window: Qt treats the same key set twice in one window as ambiguous and does
// not emit activated for it.
void InstallShortcuts(QWidget* window, const WindowActions& actions) {
  for (const Binding& b : Bindings(actions))
    for (const QKeySequence& key : b.keys) {
      // The window is the shortcut's parent and deletes it, so nothing here has to keep the
      // pointer.
      auto* shortcut = new QShortcut(key, window);
      shortcut->setContext(Qt::WindowShortcut);
      // A held Space would flip between pause and continue at the repeat rate. Other keys do
      // repeat, so holding Right seeks 5 s further each time.
      shortcut->setAutoRepeat(key != QKeySequence(Qt::Key_Space));
      QObject::connect(shortcut, &QShortcut::activated, window, b.action);
    }
}

void SpaceFirstTo(std::function<bool()> take) { gSpaceTaker = std::move(take); }

void DescribeShortcuts(MainDialog* dlg) {
  struct Tip {
    const char* control;
    const char* text;  // UTF-8
  };
  static constexpr Tip kTips[] = {
      {"ctl101", "Play the song (Space)"},
      {"ctl102", "Stop (S or Esc)"},
      {"ctl105", "Pause or continue (Space)"},
      {"ctl106", "Position (Left, Right: 5 s back or on; Home: the start)"},
      {"ctl201", "Open songs or a playlist (Ctrl+O; right click: the queue, playlists, recent songs)"},
      {"ctl204", "Show the karaoke window (K; F11: full screen, Esc leaves it)"},
      {"ctl103", "The output, then the song (right click or Ctrl+D: Sound)"},
      {"keyDown", "Key a semitone down (\u2212)"},
      {"keyUp", "Key a semitone up (+)"},
      {"keyValue", "Key in semitones (double-click: back to 0)"},
      {"tempoDown", "Tempo 5 % slower ([)"},
      {"tempoUp", "Tempo 5 % faster (])"},
      {"tempoValue", "Tempo in % of the song's (double-click: back to 100 %)"},
      {"channels", "Mute or solo the song's channels"},
      {"library", "Find a song in the library (L)"},
      {"guide", "The melody heard or not (G)"},
  };
  // Controls are found by object name at any depth below dlg; a name that matches nothing is
  // skipped silently, so a renamed control just loses its tooltip.
  for (const Tip& tip : kTips)
    if (QWidget* w = dlg->findChild<QWidget*>(QString::fromLatin1(tip.control)))
      w->setToolTip(QString::fromUtf8(tip.text));
}
