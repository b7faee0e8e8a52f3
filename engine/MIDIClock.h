#pragma once
// The MIDI-time clock: converts between song ticks and real milliseconds at the
// current tempo and division, keeps the synchronisation point (a MIDI date and
// the real date at which it happens) and arms MIDI timers. It takes no lock:
// the engine serialises every call.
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

  /// Store a value; nothing is re-anchored.
  void SetTempo(int32_t tempo) { mTempo = tempo; }
  void SetDivision(int32_t division) { mDivision = division; }
  void SetTimeSignature(TimeSignatureSpec sign) { mTimeSignature = sign; }
  int32_t GetTempo() const { return mTempo; }
  TimeSignatureSpec GetTimeSignature() const { return mTimeSignature; }

  /// The MIDI date of the synchronisation point.
  int32_t GetDate() const { return mCurDate; }
  /// The MIDI date now, interpolated from the real clock; GetDate() without an
  /// anchor, or while the anchor lies ahead of the real clock.
  int32_t GetInterpDate();
  /// Synchronize(date, -1): moves the date and drops the anchor (active only).
  void SetDate(int32_t date);
  /// Ignored unless active. Moves the date; moves the anchor only when there is one.
  void Synchronize(int32_t date, int32_t realDate);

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

  /// Arms timer for midiDate, anchoring the current date to now when there is
  /// no anchor. Raises 'asrt' for a date before the synchronisation point.
  void ActivateTimer(MIDITimer* timer, int32_t midiDate);

  /// Ticks to ms at the current tempo and division; 'asrt' for a negative
  /// argument or a division the clock cannot time.
  int32_t MidiTimeToMilliSec(int32_t mt) const;
  /// Ms to ticks, plus 1 whenever ms is not 0; same failures.
  int32_t MilliSecToMidiTime(int32_t ms) const;
  /// True when division can be timed: ticks per quarter note above 0, or the
  /// time-code form (negative) with some ticks per frame.
  static bool IsUsableDivision(int32_t division);
  /// The real clock the dates are measured on (owned by this clock).
  XClock* RealClock() const { return mRealClock; }

 private:
  XClock* mRealClock;
  bool mActive = false;
  bool mPaused = false;
  int32_t mTempo = 0;     // us per quarter note
  int32_t mDivision = 0;  // ticks per quarter note, or negative time code
  TimeSignatureSpec mTimeSignature;
  int32_t mCurDate = 0;
  int32_t mCurDateReal = -1;  // -1: no anchor
};
