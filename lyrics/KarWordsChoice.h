#pragma once
// Which layer of a song holds the words to sing: the '.kar' text layer or the
// Lyric events of some track, by their letters and how they are written.
#include <cstdint>

#include "lyrics/KarFallbackSource.h"
#include "lyrics/KarLayer.h"

struct SongTracks;

/// A layer holds clearly more letters than another with more than this
/// percentage of the other's.
inline constexpr int32_t kClearlyMorePercent = 110;

/// The words of a song: a layer read as the karaoke convention writes it
/// (source kKar, or kNone with the layer that gives no words), else a
/// fallback source (kLyricEvents, kTextEvents).
struct KarWords {
  KarSource source = KarSource::kNone;
  KarLayer layer;
  KarFallback fallback;
};

/// The layers weighed: the song's karaoke rule layer (its source track,
/// mKarSourceTrack: every text event after the first information line, or,
/// when both its Text and its Lyric events there hold kMinFallbackEvents
/// lyrics with a letter, those two as layers of their own; for format 0 the
/// track's '.kar' Text layer and its Lyric events), and the Lyric events of
/// the file track with the most lyrics holding a letter (kMinFallbackEvents at
/// least; the first of equals). A layer that holds clearly more letters (more
/// than kClearlyMorePercent of the other's) wins; within that margin, the
/// better written: marked ('\' or '/' marks) before unmarked, then syllables
/// before one letter per event; then the more letters; then the first in the
/// order above. With no letters anywhere: the fallback's text-event track when
/// it has words, else the rule's layer.
KarWords ChooseKarWords(const SongTracks& song);
