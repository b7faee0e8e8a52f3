#include "lyrics/KarWordsChoice.h"

#include <vector>

#include "lyrics/SongTracks.h"

namespace {

// A layer the words may be read from, with what the choice weighs of it.
struct Candidate {
  KarLayer layer;
  LayerMeasure measure;
  KarFallback fallback;  // set for the Lyric events of another track
};

Candidate Measured(KarLayer layer, KarFallback fallback = {}) {
  layer = WithVersesChecked(layer);
  return {layer, MeasureLayer(layer), fallback};
}

// Within the margin, two layers hold the same words written two ways (one per
// syllable and one per letter, with and without the convention's marks): the
// better written wins, not a stray letter or two.
bool ClearlyMore(int32_t a, int32_t b) { return int64_t{a} * 100 > int64_t{b} * kClearlyMorePercent; }

// How well a layer is written for the screen: its marks break lines and
// paragraphs, and its lyrics are syllables rather than letters.
int Form(const LayerMeasure& m) { return (m.marked ? 2 : 0) + (m.LetterPerEvent() ? 0 : 1); }

// Whether c wins over best, which came first.
bool Better(const Candidate& c, const Candidate& best) {
  const LayerMeasure& a = c.measure;
  const LayerMeasure& b = best.measure;
  if (ClearlyMore(a.letters, b.letters)) return true;
  if (ClearlyMore(b.letters, a.letters)) return false;
  if (Form(a) != Form(b)) return Form(a) > Form(b);
  return a.letters > b.letters;
}

// Lyric events of a track, those of the second verse left out, counted when
// they hold a letter: blank events are no words.
int32_t LetteredLyrics(const IndTrack* track) {
  return MeasureLayer(WithVersesChecked({track, KarEvents::kLyric})).lettered;
}

}  // namespace

KarWords ChooseKarWords(const SongTracks& song) {
  const bool format0 = song.GetFormat() == 0;
  IndTrack* source = song.mKarSourceTrack;
  std::vector<Candidate> candidates;
  // The karaoke rule's layer: the words of a '.kar' file of format 1, the
  // Lyric events of format 0.
  Candidate rule = Measured({source, format0 ? KarEvents::kLyric : KarEvents::kAfterInfoLine});
  rule.layer.convention = !format0 || rule.measure.marked;
  if (format0) {
    // The Text layer first: it wins a tie.
    Candidate text = Measured({source, KarEvents::kTextAfterInfoLine});
    text.layer.convention = true;
    candidates.push_back(text);
    candidates.push_back(rule);
  } else {
    // Text and Lyric events of the words' track that both hold words are two
    // layers (syllables and the same words letter by letter, say): read
    // together they would be merged.
    Candidate text = Measured({source, KarEvents::kTextAfterInfoLine});
    Candidate lyric = Measured({source, KarEvents::kLyricAfterInfoLine});
    if (text.measure.lettered >= kMinFallbackEvents && lyric.measure.lettered >= kMinFallbackEvents) {
      text.layer.convention = lyric.layer.convention = true;
      candidates.push_back(text);
      candidates.push_back(lyric);
    } else {
      candidates.push_back(rule);
    }
  }

  // Verses sung to the same notes are often spread over tracks: the track with
  // the most Lyric events stands for them, the first of equals (the first verse).
  int32_t mostLyrics = kMinFallbackEvents - 1;
  IndTrack* lyricTrack = nullptr;
  for (int16_t i = 0; i < song.GetNumTracks(); ++i) {
    IndTrack* track = song.GetTrack(i);
    // Format 0's Lyric events are the rule's layer already.
    if (track == song.mKarVirtualTrack || (format0 && track == source)) continue;
    const int32_t lyrics = LetteredLyrics(track);
    if (lyrics <= mostLyrics) continue;
    mostLyrics = lyrics;
    lyricTrack = track;
  }
  if (lyricTrack)
    candidates.push_back(Measured({lyricTrack, KarEvents::kLyric}, {lyricTrack, KarSource::kLyricEvents}));

  const Candidate* best = &candidates.front();
  for (const Candidate& c : candidates)
    if (c.measure.letters > 0 && (best->measure.letters == 0 || Better(c, *best))) best = &c;

  KarWords words;
  if (best->measure.letters > 0) {
    words.layer = best->fallback.track ? rule.layer : best->layer;
    words.source = best->fallback.track ? KarSource::kLyricEvents : KarSource::kKar;
    words.fallback = best->fallback;
    return words;
  }
  words.layer = rule.layer;
  const KarFallback text = FindFallbackSource(song);
  if (text.kind == KarSource::kTextEvents) {
    words.source = KarSource::kTextEvents;
    words.fallback = text;
  }
  return words;
}
