#include "app/StartWithFile.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <memory>
#include <stdexcept>

#include <QFile>
#include <QFileInfo>

#include "app/LyricsEncodingMenu.h"
#include "app/MainDialog.h"
#include "app/RecentSongs.h"
#include "app/ShellGlobals.h"
#include "app/ShellStrings.h"
#include "app/UserMessage.h"
#include "engine/MIDIPlayerEngine.h"
#include "karaoke/KarEngine.h"
#include "platform/VyrError.h"
#include "song/SongLoader.h"

namespace {

/// A file that cannot be read at all; what() is the system's reason.
class CannotOpen : public std::runtime_error {
 public:
  explicit CannotOpen(int err) : std::runtime_error(std::strerror(err)) {}
};

bool IsDirectory(const char* path) {
  struct stat st;
  return ::stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

QString Reason(const std::exception& e, const char* path) {
  if (const auto* code = dynamic_cast<const VyrError*>(&e)) {
    if (code->Code() == -1 && std::strlen(path) > 255) return QStringLiteral("the path is longer than 255 characters");
    return QStringLiteral("error %1").arg(QString::fromLatin1(code->what()));
  }
  return QString::fromLocal8Bit(e.what());
}

/// The file read into a new song, whatever the reader says of it; throws when
/// it cannot be read at all (missing, a directory, no permission), so that
/// the playing song is kept.
std::unique_ptr<IndSong> ReadSong(const char* path, int16_t* readResult) {
  SongLoadResult loaded = LoadSongFromFile(path);
  if (!loaded.opened) throw CannotOpen(loaded.openErrno);
  // A directory opens read-only like a file, and its read fails.
  if (IsDirectory(path)) throw CannotOpen(EISDIR);
  *readResult = loaded.readResult;
  return std::move(loaded.song);
}

void OpenAndPlay(const char* path) {
  int16_t readResult = 0;
  std::unique_ptr<IndSong> song = ReadSong(path, &readResult);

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
  // Handed over before binding: should binding raise, the engine is never left
  // holding a deleted song. The next opening deletes it.
  const int16_t bound = MIDIPlayer_SetSong(song.release());
  MIDIPlayer_StartPlay();
  AdjustButtons();

  if (readResult == kSmfErrNotMidi)
    TellUser(kShellTitle, QStringLiteral("\"%1\" is not a MIDI file.").arg(shownPath));
  else if (bound == kErrUnplayableDivision)
    TellUser(kShellTitle, QStringLiteral("\"%1\" cannot be played: its time division is zero, so no note can be timed.")
                         .arg(shownPath));
}

}  // namespace

void StartWithFile(const char* path) {
  try {
    OpenAndPlay(path);
  } catch (const std::exception& e) {
    TellUser(kShellTitle, QStringLiteral("\"%1\" cannot be opened: %2.")
                         .arg(QFile::decodeName(path), Reason(e, path)));
    // An error after the old song was released leaves none: the buttons say so.
    AdjustButtons();
  }
}
