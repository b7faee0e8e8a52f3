#pragma once
// Lines and paragraphs for words that come with no line marks at all, found at
// the pauses the music leaves, so that the karaoke window never shows one
// endless line.
#include <cstdint>
#include <vector>

#include "lyrics/KarSyllable.h"

constexpr int32_t kMaxLineChars = 40;
constexpr int32_t kMaxParagraphLines = 4;

/// Adds line marks ('/' at the end of a line's last syllable) and paragraph
/// marks ('\' before a paragraph's first syllable) to syllables that have none
/// beyond a leading '\' on the first. Lines break only between words (a space
/// ends a word), except inside a word longer than a line.
///
/// The gap before a word is the time from the previous syllable's start to its
/// own. The words run into one line up to a pause once it holds 12 characters:
/// a gap of at least a beat and at least twice the song's usual gap (the median
/// of the gaps that are not 0). A run longer than
/// kMaxLineChars is cut in two at its best place, again until every line fits:
/// near the middle, preferring a word that ends in punctuation, one before a
/// capital letter and a longer gap. A paragraph holds at most
/// kMaxParagraphLines lines and ends early at a long pause (twice a pause)
/// once it holds two.
void BreakUnmarkedLines(std::vector<KarSyllable>& syllables, int32_t ticksPerBeat);
