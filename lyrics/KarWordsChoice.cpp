#include "lyrics/KarWordsChoice.h"

#include "lyrics/SongTracks.h"

namespace {

// Letters of the Lyric events of a track, the second verse left out.
struct LyricTrack {
  int32_t events = 0;
  int32_t letters = 0;
};

LyricTrack CountLyricEvents(const IndTrack* track) {
  LyricTrack counts;
  KarLayer lyrics = WithVersesChecked({track, KarEvents::kLyric});
  ForEachKarLyric(lyrics, [&](int32_t, const unsigned char*, int16_t) { ++counts.events; });
  counts.letters = LayerLetters(lyrics);
  return counts;
}

}  // namespace

KarWords ChooseKarWords(const SongTracks& song) {
  const bool format0 = song.GetFormat() == 0;
  KarWords words;
  // The karaoke rule's layer: the words of a '.kar' file of format 1, the
  // Lyric events of format 0.
  KarLayer rule{song.mKarSourceTrack, format0 ? KarEvents::kLyric : KarEvents::kAfterInfoLine};
  rule = WithVersesChecked(rule);
  rule.convention = !format0 || LayerHasMarks(rule);
  words.layer = rule;
  int32_t best = LayerLetters(rule);

  if (format0) {
    KarLayer text = WithVersesChecked({song.mKarSourceTrack, KarEvents::kTextAfterInfoLine});
    text.convention = true;
    const int32_t letters = LayerLetters(text);
    if (letters > 0 && letters >= best) {
      words.layer = text;
      best = letters;
    }
  }
  if (best > 0) words.source = KarSource::kKar;

  // Verses sung to the same notes are often spread over tracks: the track with
  // the most Lyric events stands for them, the first of equals (the first verse).
  LyricTrack lyrics{kMinFallbackEvents - 1, 0};
  IndTrack* lyricTrack = nullptr;
  for (int16_t i = 0; i < song.GetNumTracks(); ++i) {
    IndTrack* track = song.GetTrack(i);
    // Format 0's Lyric events are the rule's layer already.
    if (track == song.mKarVirtualTrack || (format0 && track == song.mKarSourceTrack)) continue;
    const LyricTrack counts = CountLyricEvents(track);
    if (counts.events <= lyrics.events) continue;
    lyrics = counts;
    lyricTrack = track;
  }
  if (lyricTrack && lyrics.letters > best) {
    best = lyrics.letters;
    words.source = KarSource::kLyricEvents;
    words.fallback = {lyricTrack, KarSource::kLyricEvents};
  }
  if (best > 0) return words;

  const KarFallback text = FindFallbackSource(song);
  if (text.kind == KarSource::kTextEvents) {
    words.source = KarSource::kTextEvents;
    words.fallback = text;
  }
  return words;
}
