#pragma once
// A forward reader over the events of one track, for loops that visit many of
// them in order: each step costs one event, whatever the track's size.
#include <cstdint>

#include "midi/MEvent.h"
#include "song/IndTrack.h"

class TrackCursor {
 public:
  /// At the event at index; at the end for index >= the track's event count.
  explicit TrackCursor(const IndTrack& track, int32_t index = 0) : mTrack(&track), mIndex(index) {
    if (mIndex < 0) mIndex = 0;
  }

  bool AtEnd() const { return mIndex >= mTrack->mNEvents; }
  /// The current event's index in the track (the event count at the end).
  int32_t Index() const { return mIndex; }
  /// The current event; raises 'nilP' at the end. Valid until the next step.
  const MEvent& Event() const { return *mTrack->GetEvent(mIndex); }
  void Next() {
    if (!AtEnd()) ++mIndex;
  }

 private:
  const IndTrack* mTrack;
  int32_t mIndex;
};
