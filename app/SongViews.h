#pragma once
// What the windows show of a song the session opens for the song queue
// (app/queue/QueueSession), the one road by which songs are opened.
#include <functional>

#include <QString>

#include "session/PlayerSession.h"

/// What the windows show of the song opened, given by the shell at start-up
/// (none before: nothing is shown).
struct SongViews {
  std::function<void(const QString& path)> path;            // line 103
  std::function<void(const QString& title)> karaokeTitle;  // before the song starts
  std::function<void(const QString& title)> songTitle;     // the main window's, once it plays
  std::function<void()> buttons;                           // the transport buttons brought up to date
  std::function<void()> times;                             // the slider and the times beside it
  std::function<void()> songTexts;                         // other texts of the song shown anew (track names)
};
void ShowOpenedSongsIn(SongViews views);

/// The steps by which the windows follow an opening of path: line 103, the
/// recent songs and the lyrics' encoding once the previous song is gone, the
/// karaoke window's title once the titles are read. No mayStart.
OpenSteps OpenedSongSteps(const QString& shownPath);
/// After an opening: the buttons, the slider and its times brought up to
/// date, and the main window's title when the song was opened.
void ShowOpenResult(const OpenResult& opened, const QString& shownPath);
/// The transport buttons brought up to date (a song started).
void ShowSongButtons();
/// The titles of the song playing and its other texts shown anew, in the
/// encoding now in use (SongEncodingInUse): after the user chose one.
void ShowSongTitlesAnew();
