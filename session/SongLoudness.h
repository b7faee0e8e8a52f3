#pragma once
// A song's integrated loudness, measured from its channel messages rendered
// through the offline synthesizer: what a player measures of the songs it plays.
#include "song/IndSong.h"

struct SongLoudness {
  double lufs = 0;     // integrated, at full volume without the limiter; -inf when silent
  double seconds = 0;  // of audio measured
};

/// song's channel messages rendered at their times straight through the
/// offline synthesizer, without the engine (so it may run while the engine
/// plays another song) and without its extras (system exclusives, the chase),
/// at full volume without the limiter, at most kAnalysisSeconds of it, and
/// measured: the analysis a player makes of a song it plays.
SongLoudness AnalyseSongLoudness(const IndSong& song);
/// The longest stretch of a song the analysis renders.
constexpr double kAnalysisSeconds = 3600;
