/*
 * Tells the user that the output was lost, and opens and installs one again on request.
 */
#include "app/OutputLoss.h"

#include <QString>

#include "app/Shell.h"
#include "app/ShellStrings.h"
#include "app/SoundLoader.h"
#include "app/UserMessage.h"
#include "engine/MIDIPlayerEngine.h"
#include "output/OutputChoice.h"

void TellOutputLost() {
  TellUser(kShellTitle, QString::fromLatin1(kOutputLostText) +
                            QStringLiteral(" Play opens it again once it can be opened."));
}

// True at once when no output is lost. A NoOutputError is told to the user and gives false, so the
// loss still stands and a later call tries again.
bool ReopenLostOutput() {
  if (!MIDIPlayer_OutputLost()) return true;
  try {
    const OutputChoice output = OpenOutput(InstalledSound());
    InstallDevice(output.device, QString::fromLatin1(output.line));
    return true;
  } catch (const NoOutputError& e) {
    TellUser(kShellTitle, QStringLiteral("The output cannot be opened yet: %1").arg(QString::fromLocal8Bit(e.what())));
    return false;
  }
}
