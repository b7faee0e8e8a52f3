#pragma once
// The melody of a song with words: the channel whose notes start with the
// syllables. Karaoke files carry the tune the words are sung to on one
// channel, but never say which; the note strip, the guide, scoring and the
// UltraStar export all need it.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "melody/SungWords.h"
#include "song/IndSong.h"

struct MelodyChoice {
  int16_t channel;    // 0-15
  int16_t track;      // index of the song's track that holds most of the channel's notes
  double confidence;  // 0.0-1.0
};

/// How well one channel's notes carry the words: the figures the choice is made from.
struct MelodyCandidate {
  int16_t channel = 0;
  int16_t track = 0;
  double syllablesMatched = 0;  // share of the syllables with a note of it starting near their time
  double notesMatched = 0;      // share of its note starts with a syllable near them
  double monophony = 0;         // share of its notes that start with no other note of it sounding
  double inVoiceRange = 0;      // share of its notes within a singer's range
  bool namedMelody = false;     // its track's name says melody or voice
  double score = 0;             // the weighted sum of the above, 0-1
};

/// Within this much real time of a syllable a note starts "with" it.
constexpr int64_t kMelodyWindowNs = 80'000'000;

/// Every channel but the drum channel with notes, scored against the syllables
/// of words, best first.
std::vector<MelodyCandidate> MelodyCandidates(const IndSong& song, const SungWords& words);
/// The melody of song: nothing without words, or when no channel's notes
/// follow them.
std::optional<MelodyChoice> FindMelody(const IndSong& song, const SungWords& words);
std::optional<MelodyChoice> FindMelody(const IndSong& song);

/// True when a track name says melody, vocal or voice (in some languages, any case).
bool IsMelodyTrackName(std::string_view name);

/// One note of a channel: its start and end and key, as played.
struct MelodyNote {
  int32_t date;     // ticks of the note-on
  int32_t endDate;  // ticks of its note-off (the song's end when none)
  int64_t ns;       // real time of the note-on
  int64_t endNs;
  uint8_t key;
};
/// The notes of channel over all the song's tracks, by start.
std::vector<MelodyNote> ChannelNotes(const IndSong& song, int16_t channel);
