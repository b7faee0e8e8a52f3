/*
 * Walks one track's events, with an empty cursor as the only form of exhaustion.
 */
#include "engine/MIDIMessageStream.h"

#include "platform/VyrError.h"
#include "song/IndTrack.h"

void MIDIMessageStream::MoveTo(int32_t index) {
  // For an empty track index 0 fails 0 < 0, so Reset leaves the stream exhausted.
  if (mTrack && index >= 0 && index < mTrack->mNEvents) mCursor.emplace(*mTrack, index);
  else mCursor.reset();
}

void MIDIMessageStream::Reset() { MoveTo(0); }

void MIDIMessageStream::Next() {
  if (!mCursor) return;
  mCursor->Next();
  // Dropped at once, so GetCurrent never reads past the last event.
  if (mCursor->AtEnd()) mCursor.reset();
}

void MIDIMessageStream::SetDate(int32_t date) {
  if (mTrack && date < mTrack->GetLastDate()) MoveTo(mTrack->FindDateIndex(date, true));
  else mCursor.reset();
}

const MEvent& MIDIMessageStream::GetCurrent() const {
  if (!mCursor) throw VyrError(kErrNilPointer);
  return mCursor->Event();
}
