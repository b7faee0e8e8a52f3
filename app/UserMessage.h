#pragma once
// The one way the shell tells the user something: a line on standard error
// and a message box. Tests replace the box so that nothing waits for a click.
#include <functional>

#include <QString>

/// Shows text to the user under title; by default a modal warning box.
using UserMessageSink = std::function<void(const QString& title, const QString& text)>;

/// Writes "vyrplayer: <text>" to standard error, then hands title and text to
/// the current sink. Runs on the user-interface thread.
void TellUser(const QString& title, const QString& text);
/// Replaces the sink (an empty one restores the message box) and returns the
/// previous one.
UserMessageSink SetUserMessageSink(UserMessageSink sink);
/// For a quit request (a signal, with perhaps no one at the screen to click
/// OK): closes the message boxes and other modal dialogs waiting for the user,
/// as Escape would, and from then on shows no box; the lines on standard error
/// stay. Until QuitQuietlyOff.
void QuitQuietly();
/// Message boxes are shown again (a new start in the same process).
void QuitQuietlyOff();
