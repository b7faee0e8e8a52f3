#pragma once
// An output that goes away while playing (its JACK server ended): the user is
// told, and Play opens the output again once it can be opened.
#include <functional>

#include <QString>

#include "output/OutputChoice.h"

/// Tells the user that the song stopped because the output has gone. Runs on
/// the user-interface thread (the engine's msg_OutputLost is posted to it).
void TellOutputLost();
/// Where ReopenLostOutput shows the output's line (line 103), given at start-up.
void ShowOutputLineWith(std::function<void(const QString& line)> showLine);
/// Before playing: when the installed output has gone, opens sound again and
/// installs it. False, with the reason told, when none
/// can be opened yet; true when the output is there.
bool ReopenLostOutput(const SoundRequest& sound);
