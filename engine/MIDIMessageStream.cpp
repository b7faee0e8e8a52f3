#include "engine/MIDIMessageStream.h"

#include "platform/VyrError.h"
#include "song/IndTrack.h"

void MIDIMessageStream::Reset() { mIndex = (mTrack && mTrack->mNEvents > 0) ? 0 : -1; }

void MIDIMessageStream::Next() {
  ++mIndex;
  if (!mTrack || mIndex >= mTrack->mNEvents) mIndex = -1;
}

void MIDIMessageStream::SetDate(int32_t date) {
  if (mTrack && date < mTrack->GetLastDate())
    mIndex = mTrack->FindDateIndex(date, true);
  else
    mIndex = -1;
}

MEvent* MIDIMessageStream::GetCurrent() const {
  if (!mTrack) throw VyrError(kErrNilPointer);
  return mTrack->GetEvent(mIndex);
}
