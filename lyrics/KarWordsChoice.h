#pragma once
// Which layer of a song holds the words to sing: the '.kar' text layer or the
// Lyric events of some track, whichever holds the most letters.
#include <cstdint>

#include "lyrics/KarFallbackSource.h"
#include "lyrics/KarLayer.h"

struct SongTracks;

/// The words of a song: a layer read as the karaoke convention writes it
/// (source kKar, or kNone with the layer that gives no words), else a
/// fallback source (kLyricEvents, kTextEvents).
struct KarWords {
  KarSource source = KarSource::kNone;
  KarLayer layer;
  KarFallback fallback;
};

/// Among the song's karaoke rule layer (its source track, mKarSourceTrack:
/// every text event after the first information line; the Lyric events of
/// format 0), for format 0 the '.kar' Text layer of its track, and the Lyric
/// events of the file track with the most of them (kMinFallbackEvents at
/// least; the first of equals): the one whose sung syllables hold the most
/// letters, the '.kar' layers winning ties (the Text layer of format 0 first). With no letters anywhere: the
/// fallback's text-event track when it has words, else the rule's layer.
KarWords ChooseKarWords(const SongTracks& song);
