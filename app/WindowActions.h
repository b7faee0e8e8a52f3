#pragma once
// What a window asks of the parts of the player it does not own: songs given
// to the queue, the other windows shown, the queue stepped, the guide turned.
// The shell hands each window these at construction, so that a window built
// alone (in a test) does only what it was handed; an empty member does nothing.
#include <functional>

#include <QStringList>

struct WindowActions {
  /// Songs or a playlist given at once (the Open dialog, a drop, a recent song): the queue's Open.
  std::function<void(const QStringList& paths)> openSongs;
  std::function<void()> showQueue;     // Q
  std::function<void()> showLibrary;   // L
  std::function<void()> showChannels;
  std::function<void()> showSound;     // Ctrl+D
  std::function<void()> playNext;      // Page Down: the queue's next song
  std::function<void()> playPrevious;  // Page Up
  std::function<void()> openPlaylist;  // the Queue window's dialogs
  std::function<void()> savePlaylist;
  std::function<void()> toggleGuide;   // G
};

/// action, or one that does nothing when none was given: for a button or a key to run.
inline std::function<void()> OrNothing(std::function<void()> action) {
  if (action) return action;
  return [] {};
}
