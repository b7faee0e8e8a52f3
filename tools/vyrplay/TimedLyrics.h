#pragma once
// A song's titles and lyrics with the time each line is sung, at once: the
// engine plays the song on its virtual clock, without sound, and the karaoke
// engine draws on a terminal display in its plain style.
#include <cstdio>
#include <optional>
#include <string>

#include "lyrics/TextEncoding.h"

/// Opens path as the player does, then writes its titles, then each line of
/// its lyrics as "[m:ss.cc] line" at the time its first syllable is sung, to
/// out. Returns the sentence for a file that cannot be played (nothing is
/// written then), else empty. No other engine may be in use in the process
/// meanwhile. Errors raised by the engine while the song plays pass to the
/// caller. The lyrics are decoded in encoding when given, else in the one
/// detected for them.
[[nodiscard]] std::string PrintTimedLyrics(const char* path, std::FILE* out,
                                           const std::optional<TextEncoding>& encoding = std::nullopt);
