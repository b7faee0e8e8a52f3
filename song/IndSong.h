#pragma once
// The playable song: up to 96 tracks from the file followed by the karaoke
// virtual track, with the song's division, tempo and time signature.
#include <cstdint>
#include <memory>

#include "midi/MidiVocabulary.h"
#include "song/IndTrack.h"
#include "song/MIDIAbstractStorage.h"
#include "song/SongLimits.h"

struct SongLyrics;

class IndSong : public MIDIAbstractStorage {
 public:
  IndSong();
  ~IndSong() override;
  IndSong(const IndSong&) = delete;
  IndSong& operator=(const IndSong&) = delete;

  /// Deletes every track; division -1, tempo 500000, 4/4, no karaoke tracks.
  /// Format and last date stay.
  void Clear();
  /// Appends the track (the song owns it) and recomputes the last date. Raises
  /// 'asrt' when 97 tracks are already held.
  void AddTrack(IndTrack* aTrack);
  /// The i-th track from 0; nil outside the tracks.
  IndTrack* GetTrack(int16_t i) const;

  int16_t GetNumTracks() const override { return mNTracks; }
  int16_t GetFormat() const override { return mFormat; }
  int32_t GetDivision() const override { return mDivision; }
  int32_t GetTempo() const { return mTempo; }
  TimeSignatureSpec GetTimeSignature() const { return mTimeSignature; }
  /// The latest last-event date over all tracks.
  int32_t GetLastDate() const { return mLastDate; }

  void CalcLastDate();
  /// The most data bytes an event of any track holds: what a reader's buffer
  /// needs room for.
  int32_t GetLongestEventData() const;
  /// Appends the invisible karaoke track; its source is track 2 when the
  /// song has more than two tracks, else track 0 (nil when absent). The
  /// lyrics fill it (UpdateKarTrack, lyrics/SongLyricsBuilder.h): they read
  /// the song model, so the model does not run them.
  void CreateKarTrack();

  int16_t mNTracks;
  IndTrack* mTracks[kMaxSongTracks];  // owned
  IndTrack* mKarVirtualTrack;     // also the last of mTracks; nil when none
  IndTrack* mKarSourceTrack;      // one of mTracks; nil when none
  // Made with the karaoke track; nil before. Shared, so that the model can
  // own the lyrics without knowing their type.
  std::shared_ptr<SongLyrics> mLyrics;
  int16_t mFormat;                // -1 when the file had no readable header
  int32_t mLastDate;
  int32_t mDivision;  // -1 when empty
  TimeSignatureSpec mTimeSignature;
  int32_t mTempo;  // microseconds per quarter note
};
