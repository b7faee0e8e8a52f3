#include "app/StartWithFile.h"

#include <exception>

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
#include "engine/MIDIPlayerEngine.h"
#include "karaoke/KarEngine.h"
#include "song/LoadMessages.h"
#include "song/SongLoader.h"

SongToPlay ReadSongToPlay(const char* path) {
  SongLoadResult loaded;
  try {
    loaded = LoadSongFromFile(path);
  } catch (const std::exception& e) {
    return {nullptr, QString::fromLocal8Bit(LoadErrorMessage(path, e))};
  }
  const std::string problem = LoadProblemMessage(path, loaded);
  if (!problem.empty()) return {nullptr, QString::fromLocal8Bit(problem)};
  return {std::move(loaded.song), {}};
}

bool InstallSong(const char* path, std::unique_ptr<IndSong> song, QString* whyNot) {
  try {
    // Detached before it is deleted: no engine thread touches it once SetSong(nil) returns.
    IndSong* old = MIDIPlayer_GetSong();
    MIDIPlayer_SetSong(nullptr);
    delete old;

    const QString shownPath = QFile::decodeName(path);
    if (gMainDialog) gMainDialog->SetSongPath(shownPath);
    RememberSong(QFileInfo(shownPath).absoluteFilePath());
    KarTitles titles;
    UseEncodingChosenFor(shownPath);
    if (gKarEngine) gKarEngine->Preload(song.get(), titles);
    if (gKaraokeDialog) gKaraokeDialog->setWindowTitle(KaraokeWindowTitle(SongDisplayTitle(titles, shownPath)));
    // Handed over before binding: should binding raise, the engine is never left
    // holding a deleted song. The next opening deletes it.
    MIDIPlayer_SetSong(song.release());
    if (gMainDialog) gMainDialog->SetSongTitle(SongDisplayTitle(titles, shownPath));
    AdjustButtons();
    return true;
  } catch (const std::exception& e) {
    *whyNot = QString::fromLocal8Bit(LoadErrorMessage(path, e));
    // An error after the old song was released leaves none: the buttons say so.
    AdjustButtons();
    return false;
  }
}

void PlayInstalledSong() {
  if (ReopenLostOutput()) MIDIPlayer_StartPlay();
  AdjustButtons();
}

void StartWithFile(const char* path) {
  // Told before the playing song is touched: a file that cannot be played
  // leaves it playing, its name and place in the recent songs as they were.
  SongToPlay read = ReadSongToPlay(path);
  QString whyNot = read.whyNot;
  if (read.song && InstallSong(path, std::move(read.song), &whyNot)) {
    PlayInstalledSong();
    return;
  }
  TellUser(kShellTitle, whyNot);
}
