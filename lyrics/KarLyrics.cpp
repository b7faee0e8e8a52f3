/*
 * Hands out a song's prebuilt lyrics, with defaults for a song that has none.
 */
#include "lyrics/KarLyrics.h"

const SongLyrics& LyricsOf(const IndSong* song) {
  static const SongLyrics kNone;
  return song->mLyrics ? *song->mLyrics : kNone;
}

int16_t LoadLyricsText(const IndSong* song, UHandle* textH, KarTitles* titles) {
  // Emptied before the loaded check, so a return of 0 leaves no stale text.
  textH->SetSize(0);
  const SongLyrics& lyrics = LyricsOf(song);
  if (!lyrics.loaded) return 0;
  textH->Append(static_cast<int32_t>(lyrics.text.size()), lyrics.text.data());
  if (lyrics.hasTitles) *titles = lyrics.titles;
  return 1;
}

int16_t LyricsDisplayFormat(const IndSong* song) {
  return song->mLyrics ? song->mLyrics->displayFormat : song->GetFormat();
}
