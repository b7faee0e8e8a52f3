#pragma once
// The read cursor in one track of a song.
#include <cstdint>
#include <optional>

#include "song/TrackCursor.h"

class IndTrack;
struct MEvent;

class MIDIMessageStream {
 public:
  /// At the track's first event (Reset).
  explicit MIDIMessageStream(IndTrack* track) : mTrack(track) { Reset(); }

  /// At the first event; exhausted for an empty (or missing) track.
  void Reset();
  bool IsEnded() const { return !mCursor; }
  /// To the following event; exhausted once past the last.
  void Next();
  /// At the first event dated at or after date when date is before the track's
  /// last date; exhausted otherwise (and for a negative date).
  void SetDate(int32_t date);
  /// The event at the cursor; raises 'nilP' without one. Valid until the next move.
  const MEvent& GetCurrent() const;
  /// The index of the event at the cursor; -1 when exhausted.
  int32_t GetPosition() const { return mCursor ? mCursor->Index() : -1; }

  IndTrack* mTrack;  // not owned

 private:
  /// At index, or exhausted when index is outside the events.
  void MoveTo(int32_t index);

  std::optional<TrackCursor> mCursor;  // empty when exhausted
};
