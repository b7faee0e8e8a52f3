/*
 * Tells the user when the output has gone, and opens it again through the session before playing;
 * the line shown for the new output goes through a callback given at start-up.
 */
#include "app/sound/OutputLoss.h"

#include <QString>

#include "app/ShellGlobals.h"
#include "app/ShellStrings.h"
#include "app/UserMessage.h"
#include "output/OutputChoice.h"
#include "session/PlayerSession.h"

namespace {
std::function<void(const QString&)> gShowLine;
}  // namespace

void ShowOutputLineWith(std::function<void(const QString& line)> showLine) { gShowLine = std::move(showLine); }

void TellOutputLost() {
  TellUser(kShellTitle, QString::fromLatin1(kOutputLostText) +
                            QStringLiteral(" Play opens it again once it can be opened."));
}

bool ReopenLostOutput(const SoundRequest& sound) {
  // No session counts as nothing lost, so the caller may go on.
  if (!gSession || !gSession->OutputLost()) return true;
  try {
    const char* line = gSession->OpenOutput(sound);
    if (gShowLine) gShowLine(QString::fromLatin1(line));
    return true;
  } catch (const NoOutputError& e) {
    TellUser(kShellTitle, QStringLiteral("The output cannot be opened yet: %1").arg(QString::fromLocal8Bit(e.what())));
    return false;
  }
}
