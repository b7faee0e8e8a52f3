#pragma once
// The raw song: the header values of a file and its track chunks, undecoded.
// It lives only while the song builder turns it into an IndSong.
#include <cstdint>

#include "song/MIDIAbstractStorage.h"
#include "song/SeqTrack.h"
#include "song/SongLimits.h"

class SeqSong : public MIDIAbstractStorage {
 public:
  SeqSong();
  ~SeqSong() override;
  SeqSong(const SeqSong&) = delete;
  SeqSong& operator=(const SeqSong&) = delete;

  /// Deletes every track; format and division stay.
  void Clear();
  /// Appends and takes ownership; raises 'asrt' (keeping nothing) when 96 are held.
  void AddTrack(SeqTrack* track);

  int16_t GetFormat() const override { return mFormat; }
  int32_t GetDivision() const override { return mDivision; }
  int16_t GetNumTracks() const override { return mNTracks; }

  int16_t mFormat;    // -1 until a header has been read
  int16_t mDivision;  // as in the file; the time-code form is negative
  int16_t mNTracks;
  SeqTrack* mTracks[kMaxFileTracks];  // owned; the builder reads them directly
};
