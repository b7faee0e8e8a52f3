#pragma once
// The chase of a seek, ready for any date: the state the song has built up
// before a position (the tempo in force there, and per channel the last
// program change with the bank selected for it, pitch bend, sound-shaping
// controllers and registered parameter settings), in the order in which the
// song set their last values. Notes are never chased: a note held across the
// new date is not struck again.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/ChaseState.h"
#include "song/SongLimits.h"

class IndSong;
class IndReader;

/// What a seek sends: the tempo to set, then these messages.
struct ChaseMessages {
  int32_t tempo = kDefaultTempo;
  std::vector<uint8_t> bytes;  // whole messages back to back
};

/// The state at dates spread through the song, taken in one walk when the
/// engine is given the song, so that a seek replays only the events since the
/// last snapshot before it: a seek late in a song of millions of events costs
/// what one early in a small song does.
class ChaseIndex {
 public:
  /// About this many events (all tracks) lie between two snapshots.
  static constexpr int32_t kDefaultSpacing = 65536;

  /// Walks the whole song once; song must outlive the index. With a spacing
  /// above the song's event count, the only snapshot is the empty state at 0.
  explicit ChaseIndex(const IndSong& song, int32_t spacing = kDefaultSpacing);

  /// The chase up to reader's cursors (every event before them counts; an
  /// exhausted track counts whole). Allocates.
  ChaseMessages At(IndReader& reader) const;
  std::size_t SnapshotCount() const { return mSnapshots.size(); }
  /// The snapshots' memory.
  std::size_t MemoryBytes() const { return mSnapshots.capacity() * sizeof(Snapshot); }

 private:
  struct Snapshot {
    int32_t date;        // the first snapshot's is 0
    chase::State state;  // after every event dated before date
  };

  const IndSong& mSong;
  std::vector<Snapshot> mSnapshots;  // by date
};
