#include "IndSong.h"

#include <algorithm>

#include "lyrics/KarTrackBuilder.h"
#include "lyrics/KarWordsChoice.h"
#include "platform/VyrError.h"

IndSong::IndSong()
    : mNTracks(0),
      mTracks{},
      mKarVirtualTrack(nullptr),
      mKarSourceTrack(nullptr),
      mKarSource(KarSource::kNone),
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
  mKarSource = KarSource::kNone;
  mKarLayer = KarLayer{};
}

void IndSong::AddTrack(IndTrack* aTrack) {
  VyrAssert(mNTracks < kMaxSongTracks);
  mTracks[mNTracks++] = aTrack;
  CalcLastDate();
}

IndTrack* IndSong::GetTrack(int16_t i) const {
  return (i < 0 || i >= mNTracks) ? nullptr : mTracks[i];
}

void IndSong::CalcLastDate() {
  int32_t last = 0;
  for (int16_t i = 0; i < mNTracks; ++i) last = std::max(last, mTracks[i]->GetLastDate());
  mLastDate = last;
}

void IndSong::CreateKarTrack() {
  mKarSourceTrack = GetTrack(GetNumTracks() > 2 ? 2 : 0);
  auto* track = new IndTrack(this);
  track->mIsInvisible = 1;
  try {
    AddTrack(track);
  } catch (...) {
    delete track;
    throw;
  }
  mKarVirtualTrack = track;
}

void IndSong::UpdateKarTrack() {
  KarTrackBuilder builder;
  builder.SetDestTrack(mKarVirtualTrack);
  const KarWords words = ChooseKarWords(*this);
  mKarSource = words.source;
  mKarLayer = words.layer;
  if (words.source == KarSource::kLyricEvents || words.source == KarSource::kTextEvents) {
    const std::vector<KarSyllable> syllables = FallbackSyllables(words.fallback, GetDivision());
    if (!syllables.empty()) {
      mKarSourceTrack = words.fallback.track;
      builder.BuildFromSyllables(syllables);
      return;
    }
    mKarSource = KarSource::kNone;
  }
  builder.BuildLayer(mKarLayer);
  // Records of blanks alone are still the rule's.
  if (mKarVirtualTrack->mNEvents > 0) mKarSource = KarSource::kKar;
}
