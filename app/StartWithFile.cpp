#include "app/StartWithFile.h"

#include <exception>
#include <memory>
#include <stdexcept>

#include <QFile>
#include <QFileInfo>

#include "app/KaraokeDialog.h"
#include "app/LyricsEncodingMenu.h"
#include "app/MainDialog.h"
#include "app/SoundLoader.h"
#include "app/RecentSongs.h"
#include "app/ShellGlobals.h"
#include "app/ShellStrings.h"
#include "app/SongTitle.h"
#include "app/UserMessage.h"
#include "engine/MIDIPlayerEngine.h"
#include "karaoke/KarEngine.h"
#include "song/LoadMessages.h"
#include "song/SongLoader.h"
#include "song/TempoMap.h"

namespace {

/// A file that cannot be read at all; what() is the loader's reason.
class CannotOpen : public std::runtime_error {
 public:
  explicit CannotOpen(int openError) : std::runtime_error(OpenErrorReason(openError)) {}
};

/// The file read into a new song, whatever the reader says of it; throws when
/// it cannot be read at all (missing, a directory, a named pipe, no
/// permission), so that the playing song is kept.
std::unique_ptr<IndSong> ReadSong(const char* path, int16_t* readResult) {
  SongLoadResult loaded = LoadSongFromFile(path);
  if (!loaded.opened) throw CannotOpen(loaded.openErrno);
  *readResult = loaded.readResult;
  return std::move(loaded.song);
}

void OpenAndPlay(const char* path) {
  int16_t readResult = 0;
  std::unique_ptr<IndSong> song = ReadSong(path, &readResult);
  const QString shownPath = QFile::decodeName(path);
  // Told before the playing song is touched: a file that cannot be played
  // leaves it playing, its name and place in the recent songs as they were.
  if (readResult == kSmfErrNotMidi) {
    TellUser(kShellTitle, QStringLiteral("\"%1\" is not a MIDI file.").arg(shownPath));
    return;
  }
  if (!tempo::IsUsableDivision(song->GetDivision())) {
    TellUser(kShellTitle, QStringLiteral("\"%1\" cannot be played: its time division is zero, so no note can be timed.")
                         .arg(shownPath));
    return;
  }

  // Detached before it is deleted: no engine thread touches it once SetSong(nil) returns.
  IndSong* old = MIDIPlayer_GetSong();
  MIDIPlayer_SetSong(nullptr);
  delete old;

  if (gMainDialog) gMainDialog->SetSongPath(shownPath);
  RememberSong(QFileInfo(shownPath).absoluteFilePath());
  KarTitles titles;
  UseEncodingChosenFor(shownPath);
  if (gKarEngine) gKarEngine->Preload(song.get(), titles);
  if (gKaraokeDialog) gKaraokeDialog->setWindowTitle(KaraokeWindowTitle(SongDisplayTitle(titles, shownPath)));
  // Handed over before binding: should binding raise, the engine is never left
  // holding a deleted song. The next opening deletes it.
  MIDIPlayer_SetSong(song.release());
  if (SoundReadyToPlay()) MIDIPlayer_StartPlay();
  AdjustButtons();
  if (gMainDialog) gMainDialog->SetSongTitle(SongDisplayTitle(titles, shownPath));
}

}  // namespace

void StartWithFile(const char* path) {
  try {
    OpenAndPlay(path);
  } catch (const std::exception& e) {
    TellUser(kShellTitle, QStringLiteral("\"%1\" cannot be opened: %2.")
                         .arg(QFile::decodeName(path), QString::fromLocal8Bit(LoadErrorReason(e))));
    // An error after the old song was released leaves none: the buttons say so.
    AdjustButtons();
  }
}
