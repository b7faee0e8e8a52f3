/*
 * Merges a bound song's tracks into one date-ordered stream, keeping the choice of the next track
 * computed ahead. SetSong creates the cursors, Reset or SetDate positions them and makes the first
 * choice, and GetNextMessage delivers the chosen event, advances that one cursor and chooses
 * again. The completion and next-date queries read the stored choice, so a cursor move must be
 * followed by FindNextMessage.
 */
#include "engine/IndReader.h"

#include <algorithm>

#include "midi/MEvent.h"
#include "platform/Handles.h"
#include "platform/VyrError.h"
#include "song/IndSong.h"

IndReader::IndReader() { IndReader::Reset(); }

IndReader::~IndReader() { SetSong(nullptr); }

void IndReader::SetSong(IndSong* song) {
  // Walks the whole array, not mNTracks entries, because RemoveSong zeroes the count and leaves
  // its cursors here.
  for (MIDIMessageStream*& s : mStreams) {
    delete s;
    s = nullptr;
  }
  mNTracks = 0;
  mSong = nullptr;
  mMessageRoom = kMaxEventDataLen;
  if (!song) return;
  mSong = song;
  mMessageRoom = std::max(kMaxEventDataLen, song->GetLongestEventData());
  mNTracks = song->GetNumTracks();
  VyrAssert(mNTracks >= 0 && mNTracks <= kMaxSongTracks);
  for (int16_t i = 0; i < mNTracks; ++i) mStreams[i] = new MIDIMessageStream(song->GetTrack(i));
}

void IndReader::RemoveSong() {
  // With the count already zero, Reset touches no cursor and its scan leaves mNextTrack at -1.
  mNTracks = 0;
  mSong = nullptr;
  Reset();
}

void IndReader::Reset() {
  for (int16_t i = 0; i < mNTracks; ++i)
    if (mStreams[i]) mStreams[i]->Reset();
  mCurDate = 0;
  mNextDate = 0;
  mNextTrack = -1;
  FindNextMessage();
}

int16_t IndReader::IsSongCompleted() { return !mSong || mNextTrack == -1; }

int16_t IndReader::IsTrackEnded(int16_t track) {
  if (track < 0 || track >= mNTracks || !mStreams[track]) return true;
  return mStreams[track]->IsEnded();
}

int32_t IndReader::GetTrackPosition(int16_t track) {
  if (track < 0 || track >= mNTracks || !mStreams[track]) return 0;
  return mStreams[track]->GetPosition();
}

int32_t IndReader::GetTrackLength(int16_t track) {
  if (track < 0 || track >= mNTracks || !mStreams[track] || !mStreams[track]->mTrack) return 0;
  return mStreams[track]->mTrack->mNEvents;
}

int32_t IndReader::GetGlobalPosition() { return mSong ? mCurDate : 0; }

int32_t IndReader::GetTotalLength() { return mSong ? mSong->GetLastDate() : 0; }

int16_t IndReader::SetDate(int32_t date) {
  if (!mSong) return false;
  for (int16_t i = 0; i < mNTracks; ++i)
    if (mStreams[i]) mStreams[i]->SetDate(date);
  mCurDate = date;
  mNextDate = date;
  mNextTrack = -1;
  FindNextMessage();
  // Seeking to 100 when the next event is at 120 makes the current date 120.
  mCurDate = mNextDate;
  return true;
}

void IndReader::Lock() {
  for (int16_t i = 0; i < mNTracks; ++i)
    if (IndTrack* t = mSong->GetTrack(i)) t->LockPlay();
}

// Walks the tracks bound now, so it must run before the song is removed or replaced to undo Lock.
void IndReader::Unlock() {
  for (int16_t i = 0; i < mNTracks; ++i)
    if (IndTrack* t = mSong->GetTrack(i)) t->UnlockPlay();
}

int16_t IndReader::GetNextMessage(int16_t& trackN, int32_t& date, unsigned char& status,
                                  int16_t& running, void* dataPtr, int32_t& dataLen) {
  if (IsSongCompleted()) return false;
  VyrAssert(mNextTrack >= 0 && mNextTrack < mNTracks);
  MIDIMessageStream* stream = mStreams[mNextTrack];
  if (!stream) throw VyrError(kErrNilPointer);
  const MEvent& e = stream->GetCurrent();
  VyrAssert(e.mDataLen >= 0 && e.mDataLen <= mMessageRoom);
  trackN = mNextTrack;
  date = e.mDate;
  status = e.mStatus;
  running = false;
  dataLen = e.mDataLen;
  BlockMoveData(e.DataPtr(), dataPtr, dataLen);
  // The fields and data of e are copied out first, because the reference is valid only until the
  // cursor moves.
  stream->Next();
  mCurDate = date;
  FindNextMessage();
  return true;
}

void IndReader::FindNextMessage() {
  int32_t bestDate = kNoDate;
  int16_t bestTrack = -1;
  for (int16_t i = 0; i < mNTracks; ++i) {
    MIDIMessageStream* stream = mStreams[i];
    if (!stream) throw VyrError(kErrNilPointer);
    if (stream->IsEnded()) continue;
    const int32_t d = stream->GetCurrent().mDate;
    // Strictly less keeps the lowest track on a tie: with tracks 0, 1 and 2 at 480, 240 and 480,
    // track 1 wins; at 480, 480 and 480, track 0 does.
    if (d < bestDate) {
      bestDate = d;
      bestTrack = i;
    }
  }
  mNextTrack = bestTrack;
  mNextDate = bestDate;
}
