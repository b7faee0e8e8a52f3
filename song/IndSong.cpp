/*
 * Owns a song's tracks and keeps values derived from them. AddTrack takes ownership and refreshes
 * the last date; CreateKarTrack appends its track the same way, so Clear deletes it with the
 * others.
 */
#include "IndSong.h"

#include <algorithm>

#include "platform/VyrError.h"

IndSong::IndSong()
    : mNTracks(0),
      mTracks{},
      mKarVirtualTrack(nullptr),
      mKarSourceTrack(nullptr),
      mFormat(0),
      mLastDate(0),
      mDivision(-1),
      mTempo(kDefaultTempo) {
  Clear();
}

IndSong::~IndSong() { Clear(); }

void IndSong::Clear() {
  for (int16_t i = 0; i < mNTracks; ++i) {
    delete mTracks[i];
    mTracks[i] = nullptr;
  }
  mNTracks = 0;
  mTimeSignature = TimeSignatureSpec{};
  mDivision = -1;
  mTempo = kDefaultTempo;
  mKarVirtualTrack = nullptr;
  mKarSourceTrack = nullptr;
  mLyrics.reset();
}

void IndSong::AddTrack(IndTrack* aTrack) {
  VyrAssert(mNTracks < kMaxSongTracks);
  mTracks[mNTracks++] = aTrack;
  CalcLastDate();
}

IndTrack* IndSong::GetTrack(int16_t i) const {
  return (i < 0 || i >= mNTracks) ? nullptr : mTracks[i];
}

// mLastDate is a snapshot: events added to a track afterwards are not counted until the next call.
void IndSong::CalcLastDate() {
  int32_t last = 0;
  for (int16_t i = 0; i < mNTracks; ++i) last = std::max(last, mTracks[i]->GetLastDate());
  mLastDate = last;
}

int32_t IndSong::GetLongestEventData() const {
  int32_t longest = 0;
  for (int16_t i = 0; i < mNTracks; ++i) longest = std::max(longest, mTracks[i]->GetLongestData());
  return longest;
}

void IndSong::CreateKarTrack() {
  // Chosen before the append: with two tracks the source is track 0, whereas a count including the
  // new track would pick index 2, the karaoke track itself.
  mKarSourceTrack = GetTrack(GetNumTracks() > 2 ? 2 : 0);
  auto* track = new IndTrack(this);
  track->mIsInvisible = 1;
  try {
    AddTrack(track);
  } catch (...) {
    // AddTrack raises before it stores the pointer, so the track is still owned here.
    delete track;
    throw;
  }
  mKarVirtualTrack = track;
}
