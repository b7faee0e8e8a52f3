#include "SeqSong.h"

#include "platform/VyrError.h"

SeqSong::SeqSong() : mFormat(-1), mDivision(0), mNTracks(0), mTracks{} {}

SeqSong::~SeqSong() { Clear(); }

void SeqSong::Clear() {
  for (int16_t i = 0; i < mNTracks; ++i) {
    delete mTracks[i];
    mTracks[i] = nullptr;
  }
  mNTracks = 0;
}

void SeqSong::AddTrack(SeqTrack* track) {
  VyrAssert(mNTracks < kMaxFileTracks);
  mTracks[mNTracks++] = track;
}
