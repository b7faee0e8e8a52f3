/*
 * Finds the opened song's melody and keeps it, with its notes and words, for the guide and the
 * note bars. FindMelodyOf fills this state first; UseGuideRememberedFor then needs gMelody and the
 * session to restore the song's mute. On or off is not kept here: GuideOn reads it from the
 * session's muted channels, so ToggleGuide follows a mute made elsewhere.
 */
#include "app/singing/MelodyGuide.h"

#include <QFile>
#include <QTimer>

#include "app/karaokewindow/LyricsEncodingMenu.h"
#include "app/mainwindow/MainDialog.h"
#include "app/ShellGlobals.h"
#include "app/library/SongLibrary.h"
#include "app/library/SongMemory.h"
#include "session/PlayerSession.h"

namespace {
std::optional<MelodyChoice> gMelody;
std::vector<MelodyNote> gNotes;
SungWords gWords;
std::string gSongPath;  // as the library keeps paths
std::function<void()> gFound;

constexpr int kNoMelodyLineMs = 3000;

// Channel 3 gives 0x0008; no melody gives 0, which matches no muted channel.
uint16_t MelodyBit() { return gMelody ? uint16_t(1u << gMelody->channel) : 0; }
}  // namespace

void FindMelodyOf(const IndSong& song) {
  gWords = SungWordsOf(song, SongEncodingInUse());
  gMelody = FindMelody(song, gWords);
  gNotes = gMelody ? ChannelNotes(song, gMelody->channel) : std::vector<MelodyNote>{};
  // Comes last, when melody, notes and words all belong to the new song.
  if (gFound) gFound();
}

void OnMelodyFound(std::function<void()> found) { gFound = std::move(found); }

void UseGuideRememberedFor(const QString& path) {
  // Set before the early return, so a later ToggleGuide stores under this song and not the one
  // before.
  gSongPath = LibraryPathOf(path);
  LibraryDb* db = SongMemoryDb();
  if (!gMelody || !db || gSongPath.empty()) return;
  try {
    if (gSession && db->Memory(gSongPath).guide == false) gSession->SetChannelMute(gMelody->channel, true);
  } catch (const LibraryError&) {
    // Nothing remembered can be read: the melody is heard, as in the file.
  }
}

void ToggleGuide(MainDialog* host) {
  if (!gMelody) {
    if (!host) return;
    const QString before = host->Line();
    const QString said = QString::fromUtf8(kNoMelodyLine);
    // The message is still up; going on would start a second timer.
    if (before == said) return;
    host->SetLine(said);
    // Timed on host: nothing runs once it has gone.
    QTimer::singleShot(kNoMelodyLineMs, host, [host, said] {
      if (host->Line() != said) return;  // something newer was said
      if (gSession && !gSession->SongPath().empty())
        host->SetSongPath(QFile::decodeName(gSession->SongPath().c_str()));
    });
    return;
  }
  const bool on = !GuideOn();
  if (gSession) gSession->SetChannelMute(gMelody->channel, !on);
  LibraryDb* db = SongMemoryDb();
  if (!db || gSongPath.empty()) return;
  try {
    db->RememberGuide(gSongPath, on);
  } catch (const LibraryError&) {
    // Not remembered: the song plays on as chosen.
  }
}

std::optional<MelodyChoice> SongMelody() { return gMelody; }

bool GuideOn() { return gMelody && gSession && !(gSession->MutedChannels() & MelodyBit()); }

const std::vector<MelodyNote>& SongMelodyNotes() { return gNotes; }

const SungWords& SongSungWords() { return gWords; }
