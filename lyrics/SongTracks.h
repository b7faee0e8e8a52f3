#pragma once
// What a song's lyrics are read from: its tracks, its format and division and
// its karaoke tracks, under the song model's own names. The song hands this to
// the lyrics builder, so that the lyrics need not know the song class.
#include <cstdint>

#include "song/IndTrack.h"

struct SongTracks {
  IndTrack* const* mTracks = nullptr;  // mNTracks of them, the karaoke virtual track among them
  int16_t mNTracks = 0;
  int16_t mFormat = 0;
  int32_t mDivision = -1;
  IndTrack* mKarVirtualTrack = nullptr;
  IndTrack* mKarSourceTrack = nullptr;

  int16_t GetNumTracks() const { return mNTracks; }
  /// The i-th track from 0; nil outside the tracks.
  IndTrack* GetTrack(int16_t i) const { return (i < 0 || i >= mNTracks) ? nullptr : mTracks[i]; }
  int16_t GetFormat() const { return mFormat; }
  int32_t GetDivision() const { return mDivision; }
};
