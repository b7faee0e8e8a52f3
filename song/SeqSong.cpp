/*
 * Keeps raw tracks in a fixed array and deletes them on Clear or destruction.
 */
#include "SeqSong.h"

#include "song/LoadFault.h"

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
  // Checked before the store, so index 96 is never written.
  if (mNTracks >= kMaxFileTracks) throw LoadFaultError(LoadFault::kTooManyTracks);
  mTracks[mNTracks++] = track;
}
