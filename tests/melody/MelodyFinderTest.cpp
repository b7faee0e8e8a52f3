// The melody found: a table of small songs built here (the tune among decoys,
// named tracks, doubled tunes), then the corpus songs whose melody track says
// what it is.
#include "melody/MelodyFinder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "songload/SongLoader.h"
#include "song/TrackCursor.h"
#include "support/SmfBytes.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kQuarter = 96;  // ticks; 500 ms at the default tempo
constexpr int kSyllables = 8;
const uint8_t kTune[kSyllables] = {60, 60, 67, 67, 69, 69, 67, 65};

// A lyric a quarter note apart from tick 96 on, on a track of its own.
smf::Track Words() {
  smf::Track t;
  t.Text(0, 3, "Words");
  for (int i = 0; i < kSyllables; ++i) t.Lyric(kQuarter, i == 3 ? "la\r" : "la ");
  return t.End();
}

// The tune on chan, one note with each syllable, named name; offset ticks late.
smf::Track Tune(uint8_t chan, const std::string& name, uint32_t offset = 0, int chordNotes = 1) {
  smf::Track t;
  if (!name.empty()) t.Text(0, 3, name);
  t.Program(0, chan, 0);
  uint32_t delta = kQuarter + offset;
  for (uint8_t key : kTune) {
    for (int n = 0; n < chordNotes; ++n) t.NoteOn(n == 0 ? delta : 0, chan, static_cast<uint8_t>(key + 4 * n), 90);
    for (int n = 0; n < chordNotes; ++n) t.NoteOff(n == 0 ? kQuarter - 8 : 0, chan, static_cast<uint8_t>(key + 4 * n));
    delta = 8;
  }
  return t.End();
}

// Busy eighth notes on chan between the syllables, more of them than the tune has.
smf::Track Decoy(uint8_t chan) {
  smf::Track t;
  t.Program(0, chan, 33);
  uint32_t delta = kQuarter + kQuarter / 4;
  for (int i = 0; i < 3 * kSyllables; ++i) {
    t.NoteOn(delta, chan, 40, 90);
    t.NoteOff(kQuarter / 8, chan, 40);
    delta = kQuarter / 3 - kQuarter / 8;
  }
  return t.End();
}

struct Case {
  const char* name;
  std::vector<smf::Track> tracks;  // after the tempo track
  int16_t channel;                 // -1: no melody
  int16_t track;
  double leastConfidence, mostConfidence;
};

}  // namespace

TEST(MelodyFinder, FindsTheChannelWhoseNotesStartWithTheSyllables) {
  const std::vector<Case> cases = {
      {"the tune on one channel, with words", {Tune(0, ""), Words()}, 0, 1, 0.85, 1.0},
      {"a decoy with more notes, none with a syllable", {Decoy(1), Words(), Tune(0, "")}, 0, 3, 0.85, 1.0},
      {"a tune 40 ms late still follows the words", {Words(), Tune(5, "", 8)}, 5, 2, 0.85, 1.0},
      {"a named track beside an unnamed doubling", {Tune(2, "Piano"), Words(), Tune(3, "Melodie")}, 3, 3, 0.5, 0.9},
      {"chords with the syllables against the single tune", {Tune(6, "", 0, 3), Words(), Tune(4, "")}, 4, 3, 0.5, 1.0},
      {"two candidates alike: the choice in doubt", {Tune(7, ""), Words(), Tune(8, "")}, 7, 1, 0.3, 0.6},
      {"notes that never start with a syllable", {Tune(0, "", kQuarter / 2), Words()}, -1, 0, 0, 0},
      {"no words", {Tune(0, "Melody")}, -1, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    smf::File file(1, kQuarter);
    file.Add(smf::Track().Tempo(0, 500000).End());
    for (const smf::Track& t : c.tracks) file.Add(t);
    const SongLoadResult loaded = smf::Load(file.ToBytes());
    const std::optional<MelodyChoice> melody = FindMelody(*loaded.song);
    if (c.channel < 0) {
      EXPECT_FALSE(melody.has_value()) << "channel " << melody->channel;
      continue;
    }
    ASSERT_TRUE(melody.has_value());
    EXPECT_EQ(melody->channel, c.channel);
    EXPECT_EQ(melody->track, c.track);
    EXPECT_GE(melody->confidence, c.leastConfidence);
    EXPECT_LE(melody->confidence, c.mostConfidence);
  }
}

TEST(MelodyFinder, TrackNamesThatSayMelodyOrVoice) {
  for (const char* name : {"Melody", "MELODIE", "Lead Vocal", "voice", "Мелодия", "\xCC\xE5\xEB\xEE\xE4\xE8\xFF", "Voce"})
    EXPECT_TRUE(IsMelodyTrackName(name)) << name;
  for (const char* name : {"Piano", "Backing Vocal", "Voice Oohs", "Choir Aahs", "", "Words"})
    EXPECT_FALSE(IsMelodyTrackName(name)) << name;
}

TEST(MelodyFinder, ChannelNotesPairEachNoteOnWithItsNoteOff) {
  smf::File file(1, kQuarter);
  file.Add(smf::Track().Tempo(0, 250000).End());
  // Two notes of one key overlapping: the first note-off ends the first note.
  file.Add(smf::Track().NoteOn(0, 2, 60, 90).NoteOn(48, 2, 60, 90).NoteOn(0, 3, 70, 90)
               .NoteOff(48, 2, 60).Channel(48, 0x92, {60, 0}).NoteOff(0, 3, 70).End());
  const SongLoadResult loaded = smf::Load(file.ToBytes());
  const std::vector<MelodyNote> notes = ChannelNotes(*loaded.song, 2);
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[0].date, 0);
  EXPECT_EQ(notes[0].endDate, 96);
  EXPECT_EQ(notes[1].date, 48);
  EXPECT_EQ(notes[1].endDate, 144);
  EXPECT_EQ(notes[1].ns, 125'000'000);
  EXPECT_EQ(notes[1].endNs, 375'000'000);
  EXPECT_EQ(notes[1].key, 60);
}

// Corpus songs with words and a track named as the tune: the finder's channel
// is that track's. Prints how often, for the record.
TEST(MelodyFinder, OnCorpusSongsWhoseMelodyTrackIsNamed) {
  const fs::path corpus = VYR_CORPUS_DIR;
  if (!fs::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus << " (set VYR_CORPUS_DIR)";
  int named = 0, right = 0, rightUnnamed = 0;
  for (const auto& entry : fs::recursive_directory_iterator(corpus)) {
    if (!entry.is_regular_file() || entry.path().extension() == ".md") continue;
    SongLoadResult loaded;
    try {
      loaded = LoadSongFromFile(entry.path().c_str());
    } catch (const std::exception&) {
      continue;  // malformed files are the reader's tests
    }
    if (loaded.readResult != 0 || !loaded.song) continue;
    const IndSong& song = *loaded.song;
    std::vector<int16_t> namedChannels;
    for (int16_t i = 0; i < song.GetNumTracks(); ++i) {
      const IndTrack* t = song.GetTrack(i);
      if (t != song.mKarVirtualTrack && t->mChannel >= 0 && t->mChannel != 9 && IsMelodyTrackName(t->GetName().View()))
        namedChannels.push_back(t->mChannel);
    }
    const SungWords words = SungWordsOf(song);
    if (namedChannels.empty() || words.syllables.empty()) continue;
    ++named;
    const std::optional<MelodyChoice> melody = FindMelody(song, words);
    const auto isNamed = [&](int16_t ch) { return std::find(namedChannels.begin(), namedChannels.end(), ch) != namedChannels.end(); };
    if (melody && isNamed(melody->channel)) ++right;
    else ADD_FAILURE() << entry.path() << ": channel " << (melody ? melody->channel : -1);
    // The same choice with the name's hint taken away: what the notes alone say.
    std::vector<MelodyCandidate> candidates = MelodyCandidates(song, words);
    for (MelodyCandidate& c : candidates) c.score -= c.namedMelody ? 0.1 : 0.0;
    const auto best = std::max_element(candidates.begin(), candidates.end(),
                                       [](const auto& a, const auto& b) { return a.score < b.score; });
    rightUnnamed += best != candidates.end() && isNamed(best->channel);
  }
  std::printf("melody found on %d of %d corpus songs whose melody track is named (%d from the notes alone)\n", right,
              named, rightUnnamed);
  EXPECT_GT(named, 10);
}
