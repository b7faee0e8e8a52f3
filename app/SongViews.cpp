/*
 * Connects the opening of a song to the windows that show it. The shell hands over its callbacks
 * once, in gViews; the steps built here and the functions called after an opening look them up
 * when they run. A callback that was not given is skipped.
 */
#include "app/SongViews.h"

#include <QFile>
#include <QFileInfo>

#include "app/karaokewindow/LyricsEncodingMenu.h"
#include "app/singing/MelodyGuide.h"
#include "app/mainwindow/RecentSongs.h"
#include "app/ShellGlobals.h"
#include "app/sound/SongLevel.h"
#include "app/library/SongMemory.h"
#include "app/SongTitle.h"
#include "session/PlayerSession.h"

namespace {
SongViews gViews;
}  // namespace

void ShowOpenedSongsIn(SongViews views) { gViews = std::move(views); }

OpenSteps OpenedSongSteps(const QString& shownPath) {
  OpenSteps steps;
  // The steps run after this function has returned, so each holds its own copy of the path.
  steps.released = [shownPath] {
    if (gViews.path) gViews.path(shownPath);
    RememberSong(QFileInfo(shownPath).absoluteFilePath());
    // Must come before the titled step, which decodes the title with SongEncodingInUse().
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
  // After a failed opening the main window's song title is left as it was.
  if (opened.opened && gSession && gViews.songTitle)
    gViews.songTitle(SongDisplayTitle(gSession->SongTitles(), shownPath, SongEncodingInUse()));
}

void ShowSongTitlesAnew() {
  // With no song there is no title to decode again.
  if (!gSession || gSession->SongPath().empty()) return;
  const QString shownPath = QFile::decodeName(gSession->SongPath().c_str());
  const QString title = SongDisplayTitle(gSession->SongTitles(), shownPath, SongEncodingInUse());
  if (gViews.karaokeTitle) gViews.karaokeTitle(KaraokeWindowTitle(title));
  if (gViews.songTitle) gViews.songTitle(title);
  if (gViews.songTexts) gViews.songTexts();
}
