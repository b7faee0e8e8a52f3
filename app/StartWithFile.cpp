#include "app/StartWithFile.h"

#include <QFile>
#include <QFileInfo>

#include "app/KaraokeDialog.h"
#include "app/LyricsEncodingMenu.h"
#include "app/MainDialog.h"
#include "app/OutputLoss.h"
#include "app/RecentSongs.h"
#include "app/ShellGlobals.h"
#include "app/ShellStrings.h"
#include "app/SongTitle.h"
#include "app/UserMessage.h"
#include "session/PlayerSession.h"

void StartWithFile(const char* path) {
  if (!gSession) return;
  const QString shownPath = QFile::decodeName(path);
  OpenSteps steps;
  steps.released = [&] {
    if (gMainDialog) gMainDialog->SetSongPath(shownPath);
    RememberSong(QFileInfo(shownPath).absoluteFilePath());
    UseEncodingChosenFor(shownPath);
  };
  steps.titled = [&](const IndSong&, const KarTitles& titles) {
    if (gKaraokeDialog) gKaraokeDialog->setWindowTitle(KaraokeWindowTitle(SongDisplayTitle(titles, shownPath)));
  };
  steps.mayStart = ReopenLostOutput;
  // A file that cannot be played leaves the playing song playing, its name and
  // place in the recent songs as they were; an error after the old song was
  // released leaves none: the buttons say so.
  const OpenResult opened = gSession->Open(path, steps);
  AdjustButtons();
  if (!opened.opened) {
    TellUser(kShellTitle, QString::fromLocal8Bit(opened.error));
    return;
  }
  if (gMainDialog) gMainDialog->SetSongTitle(SongDisplayTitle(gSession->SongTitles(), shownPath));
}
