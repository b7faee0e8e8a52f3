#pragma once
// The MIDI-time clock: converts between song ticks and real time at the current
// tempo and division, and arms MIDI timers. It keeps the date reached (the date
// of the last alarm, or of a seek) and an anchor: a MIDI date and the real time,
// in ns, at which it happens. The anchor moves only when the tempo (or the
// division) changes, to the date reached, so every deadline is computed exactly
// from the last tempo change and no rounding of earlier alarms accumulates. It
// takes no lock: the engine serialises every call.
//
// A rate in percent (the player's tempo control) scales real time against song
// time: at 200 % a quarter note lasts half its song time. Dates stay in song
// ticks; at 100 % no arithmetic is added.
#include <cstdint>

#include "midi/MidiVocabulary.h"

class XClock;
class MIDITimer;

/// Ticks in one measure: division x 4 x num / den (64-bit intermediate); 0 for
/// a time signature whose note value is not positive.
int32_t GetMeasureLen(int32_t division, const TimeSignatureSpec& sign);

class MIDIClock {
 public:
  /// Takes ownership of the real clock.
  explicit MIDIClock(XClock* theRealClock);
  virtual ~MIDIClock();
  MIDIClock(const MIDIClock&) = delete;
  MIDIClock& operator=(const MIDIClock&) = delete;

  /// The tempo from the date reached on; alarms armed from now on use it.
  void SetTempo(int32_t tempo);
  /// The division from the date reached on.
  void SetDivision(int32_t division);
  void SetTimeSignature(TimeSignatureSpec sign) { mTimeSignature = sign; }
  int32_t GetTempo() const { return mTempo; }
  TimeSignatureSpec GetTimeSignature() const { return mTimeSignature; }

  /// Real time runs at percent % of the song's (above 0): the anchor moves to
  /// now, at the song position now, so the song goes on from where it is.
  /// Armed timers keep their old deadline: arm them again.
  void SetRate(int32_t percent);
  int32_t GetRate() const { return mRatePercent; }

  /// The date reached: the date of the last alarm, or the date set.
  int32_t GetDate() const { return mCurDate; }
  /// The MIDI date now, interpolated from the real clock and never behind
  /// GetDate(); GetDate() without an anchor.
  int32_t GetInterpDate();
  /// Moves the date reached and drops the anchor (active clock only): the next
  /// arming anchors the date to the real time of that moment.
  void SetDate(int32_t date);
  /// An alarm for date has come (active clock only): it becomes the date
  /// reached; the anchor stays where it is.
  void Synchronize(int32_t date);

  /// Idle -> Paused at date 0 (real clock started).
  void StartPaused();
  /// Paused or Running -> Idle: date 0, no anchor, real clock stopped.
  void Stop();
  /// Running -> Paused: real clock stopped, anchor dropped.
  void Pause();
  /// Paused -> Running: real clock started again from 0.
  void Restart();
  bool IsActive() const { return mActive; }
  bool IsPaused() const { return mPaused; }

  /// Arms timer for midiDate, anchoring the date reached to now when there is
  /// no anchor. Raises 'asrt' for a date before the date reached, or when the
  /// division cannot be timed.
  void ActivateTimer(MIDITimer* timer, int32_t midiDate);

  /// True when division can be timed: ticks per quarter note above 0, or the
  /// time-code form (negative) with some ticks per frame.
  static bool IsUsableDivision(int32_t division);
  /// The real clock the dates are measured on (owned by this clock).
  XClock* RealClock() const { return mRealClock; }

 private:
  /// Moves the anchor to the date reached, at its exact real time: done before
  /// anything that changes how ticks map to real time (tempo, division).
  void Reanchor();
  /// Real ns for ns of song time at the rate, and back.
  int64_t RealNs(int64_t songNs) const;
  int64_t SongNs(int64_t realNs) const;
  int64_t NowNs() const;

  XClock* mRealClock;
  bool mActive = false;
  bool mPaused = false;
  int32_t mTempo = 0;     // us per quarter note
  int32_t mDivision = 0;  // ticks per quarter note, or negative time code
  int32_t mRatePercent = 100;
  TimeSignatureSpec mTimeSignature;
  int32_t mCurDate = 0;
  bool mAnchored = false;
  int32_t mAnchorDate = 0;
  int64_t mAnchorNs = 0;  // real time of mAnchorDate on the real clock
};
