#pragma once
// Where the words of a song are when the karaoke file convention finds none:
// the track with the most Lyric events, else the one with the most
// karaoke-style text events. Its events become syllables written in the
// karaoke convention ('\' opens a paragraph, '/' breaks a line), so that the
// karaoke track and the lyrics text are made from them as from a '.kar' file
// and the display needs no second path.
#include <cstdint>
#include <vector>

#include "lyrics/KarSyllable.h"

class IndTrack;
struct SongTracks;

/// Which rule found a song's words.
enum class KarSource : int16_t {
  kNone,         // no words found
  kKar,          // the karaoke file convention ('@' lines, third track)
  kLyricEvents,  // the track with the most Lyric events
  kTextEvents,   // the track with the most text events, '@' lines left out
};

/// "kar", "lyric-events", "text-events"; nullptr for kNone.
const char* KarSourceName(KarSource source);

/// A track and the kind of its events that carry the words.
struct KarFallback {
  IndTrack* track = nullptr;
  KarSource kind = KarSource::kNone;
};

/// Fewer events with a letter than this on every track are no lyrics: a
/// title, a credit, a marker or two.
constexpr int32_t kMinFallbackEvents = 8;

/// The file track with the most Lyric events holding a letter (at least
/// kMinFallbackEvents), else the one with the most karaoke-style text events
/// holding one (as many): Text events, on a track where at least one of them
/// begins with '\' or '/'. Information lines ('@' first) are no words in
/// either. The first of equals. {nullptr, kNone} when neither exists.
KarFallback FindFallbackSource(const SongTracks& song);

/// The syllables of a fallback source of a song with this division, in
/// order; none unless its kind is kLyricEvents or kTextEvents. In each event:
/// a LF, or a '\' anywhere, ends a paragraph; a CR or a '/' ends a line; other
/// control bytes are dropped. The first syllable opens a paragraph, so that the
/// window turns from the titles to the words when the singing starts. A track
/// where fewer than one syllable in eight begins or ends with a space has one
/// word per event, unless three in four hold one letter and words begin with a
/// space (one letter per event): a space follows each one that does not end
/// in a hyphen. Of two verses sung at the same ticks (TwoVersesAtOnce) only
/// the first is taken. Words with no line
/// marks at all are broken into lines by BreakUnmarkedLines. A syllable holds
/// at most 257 bytes.
std::vector<KarSyllable> FallbackSyllables(const KarFallback& source, int32_t division);
