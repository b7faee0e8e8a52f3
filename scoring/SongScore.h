#pragma once
// How well a voice followed a song's melody: each 10 ms frame of the voice
// against the melody note sounding at that instant, a score per karaoke line
// and for the song, 0-100.
//
// A frame is in tune when its pitch class is within a semitone of the note's
// (octaves folded: a singer an octave below the tune is singing it): a
// distance of up to 100 cents counts fully, and the credit falls linearly to
// nothing at 120 cents, so that the tracker's error on a voice a semitone off
// does not throw it out. Frames where no melody note sounds do not count;
// silent frames while a note sounds do not count against the singer for up
// to half of the melody's time (breaths, consonants), beyond that they count
// as misses, so that a few notes sung well in a silent take do not score 100.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "melody/MelodyFinder.h"
#include "melody/SungWords.h"
#include "scoring/PitchTracker.h"

struct ScoreOptions {
  int16_t key = 0;         // semitones, as the Key control moved the notes the singer heard
  int32_t latencyMs = 0;   // how late the voice's times are: taken back before comparing
};

struct LineScore {
  std::string text;          // the line's words, UTF-8, as sung
  std::optional<int> score;  // 0-100; none when no melody note of it was heard
};

struct SongScore {
  std::vector<LineScore> lines;  // one per karaoke line, in order
  int score = 0;                 // 0-100, over every line's frames
};

/// The credit, 0-1, for a voice at pitch (MIDI, fractional) against a note at key.
double PitchCredit(double pitch, int key);

/// Scores voice against the melody notes (ChannelNotes of the melody channel)
/// of a song whose words are words; words must hold syllables.
SongScore ScoreVoice(const SungWords& words, const std::vector<MelodyNote>& melody,
                     const std::vector<VoiceFrame>& voice, const ScoreOptions& options = {});
