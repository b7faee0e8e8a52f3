#pragma once
// A forward reader over the events of one track, for loops that visit many of
// them in order: each step decodes one event, whatever the track's size.
#include <cstdint>

#include "midi/MEvent.h"
#include "platform/VyrError.h"
#include "song/IndTrack.h"

class TrackCursor {
 public:
  /// At the event at index; at the end for index >= the track's event count.
  /// Valid while the track is unchanged.
  explicit TrackCursor(const IndTrack& track, int32_t index = 0) : mTrack(&track), mIndex(index < 0 ? 0 : index) {
    if (AtEnd()) return;
    // Decoding starts at the position index's entry before the event.
    const IndTrack::Checkpoint c = track.CheckpointFor(mIndex);
    mNext = c.offset;
    mEvent.mDate = c.prevDate;
    for (int32_t i = mIndex - mIndex % IndTrack::kCheckpointEvery; i <= mIndex; ++i)
      mNext = track.DecodeAt(mNext, mEvent.mDate, &mEvent);
  }

  bool AtEnd() const { return mIndex >= mTrack->mNEvents; }
  /// The current event's index in the track (the event count at the end).
  int32_t Index() const { return mIndex; }
  /// The current event; raises 'nilP' at the end. Valid until the next step.
  const MEvent& Event() const {
    if (AtEnd()) throw VyrError(kErrNilPointer);
    return mEvent;
  }
  void Next() {
    if (AtEnd()) return;
    if (++mIndex < mTrack->mNEvents) mNext = mTrack->DecodeAt(mNext, mEvent.mDate, &mEvent);
  }

 private:
  const IndTrack* mTrack;
  int32_t mIndex;
  int32_t mNext = 0;  // offset of the event after the current one
  MEvent mEvent;
};

/// A forward reader over the text events of one track only (meta events of types
/// 1-15: lyrics, titles, markers), skipping the rest at no cost: the lyrics'
/// searches run through every track of a song.
class TextEventCursor {
 public:
  explicit TextEventCursor(const IndTrack& track) : mTrack(&track) { Decode(); }

  bool AtEnd() const { return mAt >= mTrack->TextEventPositions().size(); }
  /// The current event; raises 'nilP' at the end. Valid until the next step.
  const MEvent& Event() const {
    if (AtEnd()) throw VyrError(kErrNilPointer);
    return mEvent;
  }
  void Next() {
    if (AtEnd()) return;
    ++mAt;
    Decode();
  }

 private:
  void Decode() {
    if (AtEnd()) return;
    const IndTrack::Checkpoint at = mTrack->TextEventPositions()[mAt];
    mTrack->DecodeAt(at.offset, at.prevDate, &mEvent);
  }

  const IndTrack* mTrack;
  std::size_t mAt = 0;
  MEvent mEvent;
};
