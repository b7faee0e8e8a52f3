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

/// The tally of a voice against a melody, kept as the voice's frames come in
/// (from a recording or a live capture): the score so far at any moment.
class ScoreKeeper {
 public:
  /// words must hold syllables; melody is ChannelNotes of the melody channel.
  ScoreKeeper(const SungWords& words, const std::vector<MelodyNote>& melody, const ScoreOptions& options = {});
  /// The voice's next frame, later than the ones before; the melody's moments
  /// since the last frame that no frame came for count as silence.
  void Add(const VoiceFrame& frame);
  /// The voice's first frame after the song moved (a seek, a pause): the
  /// moments since the last frame are not counted, and from here on the
  /// moments heard before (the song moved back) count as heard again.
  void AddAfterMove(const VoiceFrame& frame);
  /// The rest of the song heard in silence (the recording is over).
  void Finish();
  /// The scores over the melody's moments up to the last frame given.
  SongScore Result() const;

 private:
  struct Tally {
    int64_t noteSlots = 0;    // 10 ms slots with a melody note sounding
    int64_t voicedSlots = 0;  // of those, the ones the voice sang in
    double credit = 0;
    std::optional<int> Score() const;
  };
  void Count(std::size_t slot, float pitch);
  /// Takes back what slot was counted as.
  void Uncount(std::size_t slot);
  std::optional<std::size_t> SlotOf(int64_t ns) const;

  std::vector<std::string> mTexts;   // each line's words
  std::vector<int> mLineAt;          // per 10 ms slot: the line of the note sounding, -1 for none
  std::vector<int16_t> mKeyAt;       // per slot: the key heard (the note's, moved by the Key control)
  std::vector<float> mHeardAt;       // per slot: the pitch counted (0 silent); negative while not counted
  int64_t mLatencyNs;
  std::size_t mNext = 0;             // the first slot not tallied yet
  std::vector<Tally> mLines;
  Tally mSong;
};

/// Scores voice against the melody notes (ChannelNotes of the melody channel)
/// of a song whose words are words; words must hold syllables.
SongScore ScoreVoice(const SungWords& words, const std::vector<MelodyNote>& melody,
                     const std::vector<VoiceFrame>& voice, const ScoreOptions& options = {});
