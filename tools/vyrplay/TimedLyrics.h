#pragma once
// A song's titles and lyrics with the time each line is sung, at once: the
// engine plays the song on its virtual clock, without sound, and the karaoke
// engine draws on a terminal display in its plain style.
#include <cstdio>
#include <optional>

#include "lyrics/TextEncoding.h"
#include "song/IndSong.h"

/// Writes song's titles, then each line of its lyrics as "[m:ss.cc] line" at
/// the time its first syllable is sung, to out. The song must be playable; no
/// other engine may be in use in the process meanwhile. Errors raised by the
/// engine pass to the caller. The lyrics are decoded in encoding when given,
/// else in the one detected for them.
void PrintTimedLyrics(IndSong* song, std::FILE* out, const std::optional<TextEncoding>& encoding = std::nullopt);
