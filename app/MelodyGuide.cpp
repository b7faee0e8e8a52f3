/*
 * Keeps the current song's melody channel, its notes and its sung words, and switches the melody
 * on and off by muting its channel in the session. FindMelodyOf has to run before
 * UseGuideRememberedFor, which applies the stored choice to the melody found. ToggleGuide changes
 * the mute and stores the new choice under gSongPath.
 */
#include "app/MelodyGuide.h"

#include <QFile>
#include <QTimer>

#include "app/LyricsEncodingMenu.h"
#include "app/MainDialog.h"
#include "app/ShellGlobals.h"
#include "app/SongLibrary.h"
#include "app/SongMemory.h"
#include "session/PlayerSession.h"

namespace {
std::optional<MelodyChoice> gMelody;
std::vector<MelodyNote> gNotes;
SungWords gWords;
std::string gSongPath;  // as the library keeps paths
std::function<void()> gFound;

constexpr int kNoMelodyLineMs = 3000;

uint16_t MelodyBit() { return gMelody ? uint16_t(1u << gMelody->channel) : 0; }
}  // namespace

void FindMelodyOf(const IndSong& song) {
  gWords = SungWordsOf(song, SongEncodingInUse());
  gMelody = FindMelody(song, gWords);
  gNotes = gMelody ? ChannelNotes(song, gMelody->channel) : std::vector<MelodyNote>{};
  // Called last, so the listener finds words, melody and notes all belonging to the new song.
  if (gFound) gFound();
}

void OnMelodyFound(std::function<void()> found) { gFound = std::move(found); }

void UseGuideRememberedFor(const QString& path) {
  // Kept even when the function returns early below, because ToggleGuide stores its choice under
  // this path.
  gSongPath = LibraryPathOf(path);
  LibraryDb* db = gSongLibrary ? gSongLibrary->Db() : nullptr;
  if (!gMelody || !db || gSongPath.empty()) return;
  try {
    if (gSession && db->Memory(gSongPath).guide == false) gSession->SetChannelMute(gMelody->channel, true);
  } catch (const LibraryError&) {
    // Nothing remembered can be read: the melody is heard, as in the file.
  }
}

void ToggleGuide() {
  if (!gMelody) {
    if (!gMainDialog) return;
    const QString before = gMainDialog->Line();
    const QString said = QString::fromUtf8(kNoMelodyLine);
    // The line is already up and its timer running; going on would start a second one.
    if (before == said) return;
    gMainDialog->SetLine(said);
    QTimer::singleShot(kNoMelodyLineMs, gMainDialog, [said] {
      if (!gMainDialog || gMainDialog->Line() != said) return;  // something newer was said
      if (gSession && !gSession->SongPath().empty())
        gMainDialog->SetSongPath(QFile::decodeName(gSession->SongPath().c_str()));
    });
    return;
  }
  const bool on = !GuideOn();
  if (gSession) gSession->SetChannelMute(gMelody->channel, !on);
  LibraryDb* db = gSongLibrary ? gSongLibrary->Db() : nullptr;
  if (!db || gSongPath.empty()) return;
  try {
    db->RememberGuide(gSongPath, on);
  } catch (const LibraryError&) {
    // Not remembered: the song plays on as chosen.
  }
}

std::optional<MelodyChoice> SongMelody() { return gMelody; }

// Worked out from the session's mute set and not stored here, so muting the melody in another
// place counts as the guide being off.
bool GuideOn() { return gMelody && gSession && !(gSession->MutedChannels() & MelodyBit()); }

const std::vector<MelodyNote>& SongMelodyNotes() { return gNotes; }

const SungWords& SongSungWords() { return gWords; }
