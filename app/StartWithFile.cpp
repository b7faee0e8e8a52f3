/*
 * Opens a song through gSession and keeps the windows in step with it. StartWithFile wraps the
 * shown path in callbacks, hands them to the session's Open, then refreshes the views from the
 * result. The views sit in gViews, filled by ShowOpenedSongsIn; each one is tested before its
 * call, so an unset view is skipped.
 */
#include "app/StartWithFile.h"

#include <QFile>
#include <QFileInfo>

#include "app/LyricsEncodingMenu.h"
#include "app/MelodyGuide.h"
#include "app/SoundLoader.h"
#include "app/RecentSongs.h"
#include "app/ShellGlobals.h"
#include "app/ShellStrings.h"
#include "app/SongLevel.h"
#include "app/SongMemory.h"
#include "app/SongTitle.h"
#include "app/UserMessage.h"
#include "session/PlayerSession.h"

namespace {
SongViews gViews;
}  // namespace

void ShowOpenedSongsIn(SongViews views) { gViews = std::move(views); }

OpenSteps OpenedSongSteps(const QString& shownPath) {
  OpenSteps steps;
  // The path is captured by value because the steps outlive this function's argument.
  steps.released = [shownPath] {
    if (gViews.path) gViews.path(shownPath);
    RememberSong(QFileInfo(shownPath).absoluteFilePath());
    UseEncodingChosenFor(shownPath);
    OfferKeyAndTempoOf(shownPath);
    SetSongLevelFor(QFile::encodeName(shownPath).toStdString());
  };
  steps.titled = [shownPath](const IndSong& song, const KarTitles& titles) {
    FindMelodyOf(song);
    if (gViews.karaokeTitle)
      gViews.karaokeTitle(KaraokeWindowTitle(SongDisplayTitle(titles, shownPath, SongEncodingInUse())));
  };
  steps.installed = [shownPath] { UseGuideRememberedFor(shownPath); };
  return steps;
}

void ShowSongButtons() {
  if (gViews.buttons) gViews.buttons();
}

void ShowOpenResult(const OpenResult& opened, const QString& shownPath) {
  ShowSongButtons();
  if (gViews.times) gViews.times();
  // A failed open still refreshes the buttons and times above, but leaves the main window's title
  // alone.
  if (opened.opened && gSession && gViews.songTitle)
    gViews.songTitle(SongDisplayTitle(gSession->SongTitles(), shownPath, SongEncodingInUse()));
}

void ShowSongTitlesAnew() {
  if (!gSession || gSession->SongPath().empty()) return;
  // The session holds the path as file-name bytes, so it is decoded as in StartWithFile.
  const QString shownPath = QFile::decodeName(gSession->SongPath().c_str());
  const QString title = SongDisplayTitle(gSession->SongTitles(), shownPath, SongEncodingInUse());
  if (gViews.karaokeTitle) gViews.karaokeTitle(KaraokeWindowTitle(title));
  if (gViews.songTitle) gViews.songTitle(title);
  if (gViews.songTexts) gViews.songTexts();
}

void StartWithFile(const char* path) {
  if (!gSession) return;
  const QString shownPath = QFile::decodeName(path);
  OpenSteps steps = OpenedSongSteps(shownPath);
  steps.mayStart = SoundReadyToPlay;
  // A file that cannot be played leaves the playing song playing, its name and
  // place in the recent songs as they were; an error after the old song was
  // released leaves none: the buttons say so.
  const OpenResult opened = gSession->Open(path, steps);
  ShowOpenResult(opened, shownPath);
  // Told last: the default message box is modal and would hold back the refreshed buttons until it
  // is clicked.
  if (!opened.opened) TellUser(kShellTitle, QString::fromLocal8Bit(opened.error));
}
