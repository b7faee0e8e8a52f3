#pragma once
// The read cursor in one track of a song.
#include <cstdint>

class IndTrack;
struct MEvent;

struct MIDIMessageStream {
  IndTrack* mTrack;  // not owned
  int32_t mIndex;    // next event to deliver; -1 when exhausted

  /// At the first event; -1 for an empty (or missing) track.
  void Reset();
  bool IsEnded() const { return mIndex == -1; }
  /// To the following event; -1 once past the last.
  void Next();
  /// At the first event dated at or after date when date is before the track's
  /// last date; exhausted otherwise (and for a negative date).
  void SetDate(int32_t date);
  /// The event at the cursor; raises 'nilP' without one.
  MEvent* GetCurrent() const;
  int32_t GetPosition() const { return mIndex; }
};
