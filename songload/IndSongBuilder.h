#pragma once
// The song builder: turns a SeqSong into an IndSong, track by track,
// broadcasting progress that a listener may cancel.
#include <cstdint>

#include "midi/MidiVocabulary.h"
#include "platform/LBroadcaster.h"
#include "song/IndSong.h"
#include "song/SeqSong.h"

/// Broadcast by IndTrackBuilder; the parameter is an SIndTrackBuilderInfo*.
constexpr int32_t msg_IndTrackBuilderProgress = 50910;
/// Broadcast by IndSongBuilder; the parameter is an SIndSongBuilderInfo*.
constexpr int32_t msg_IndSongBuilderProgress = 50900;

struct ZeroTrackInfo {
  TimeSignatureSpec zTimeSignature;  // 4/4 unless a meta event sets it
  int32_t zTempo = kDefaultTempo;         // microseconds per quarter note
};

struct SIndTrackBuilderInfo {
  int32_t cur;     // byte offset reached in the track's data
  int32_t max;     // the track's data size
  int16_t cancel;  // a listener sets non-zero to stop the build
};

struct SIndSongBuilderInfo {
  int16_t track;      // index of the track being built
  int16_t numTracks;  // number of file tracks
  int32_t cur;        // bytes of the tracks built plus the track's cur
  int32_t max;        // bytes of all tracks
  int16_t cancel;     // a listener sets non-zero to stop the build
};

class IndTrackBuilder : public LBroadcaster {
 public:
  static constexpr int32_t kProgressEvery = 300;  // events between progress messages

  IndTrackBuilder();
  ~IndTrackBuilder() override = default;

  void SetSourceTrack(SeqTrack* track) { fSourceTrack = track; }
  void SetDestTrack(IndTrack* track) { fDestTrack = track; }

  /// Decodes every event of the source into the destination (cleared first),
  /// gathering what Update() gathers as it goes. 1 when built (a decoding error just ends the track), 0 when cancelled
  /// or out of memory. Raises 'asrt' without tracks, for a first event in running
  /// status and for a date past 2^31 - 1.
  int16_t Build(ZeroTrackInfo* outGeneralInfo);
  /// The pass over the stored events: channels, programs, name, instrument,
  /// tempo and time signature. Raises 'asrt' without a destination.
  void Update(ZeroTrackInfo* outGeneralInfo);
  /// The storage the source's events take in the destination.
  int64_t PackedSizeOfEvents() const;
  /// What Update() gathers from one event.
  /// Inlined into the builder's loop, which runs it for every event.
  [[gnu::always_inline]] inline void TakeInfo(const MEvent& e);
  /// data/dataLen: an event's data as stored (type byte, length field, payload).
  void HandleMetaEvent(const unsigned char* data, int32_t dataLen);
  void HandleTextEvent(const unsigned char* data, int32_t dataLen);
  /// Broadcasts 50910 and returns the cancel flag the listeners left.
  int16_t BroadcastProgress(int32_t cur, int32_t max);

  IndTrack* fDestTrack;
  SeqTrack* fSourceTrack;
  uint32_t mCurDate;
  ZeroTrackInfo mGeneralInfo;
};

class IndSongBuilder : public LListener, public LBroadcaster {
 public:
  IndSongBuilder();
  ~IndSongBuilder() override = default;

  void SetSource(SeqSong* song) { fSourceSong = song; }
  void SetDest(IndSong* song) { fDestSong = song; }

  /// Builds every track, then the karaoke track and the last date. 1 when built; 0
  /// when cancelled or out of memory, with the destination cleared. Raises 'nilP'
  /// without source or destination; raised errors of a track build pass through.
  int16_t Build();
  /// Passes 50910 on as 50900 and hands the listeners' cancel back.
  void ListenToMessage(int32_t inMessage, void* ioParam) override;

  SeqSong* fSourceSong;
  IndSong* fDestSong;
  int32_t mTempLen;
  int32_t mSourceLen;
  int16_t mCurTrack;
};
