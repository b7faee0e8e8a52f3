#pragma once
// A one-shot alarm in MIDI ticks on a MIDIClock, over a real timer of the
// clock's XClock. When it fires, the clock reaches the alarm's date; the next
// deadline is computed from the clock's anchor, never from the moment the
// callback ran, so lateness never accumulates.
#include <cstdint>
#include <mutex>

#include "engine/msgbox/PIMutex.h"

class MIDIClock;
class XTimer;

class MIDITimer {
 public:
  using Proc = void (*)(MIDITimer*);

  /// A timer on theClock, over a new real timer of the clock's real clock.
  explicit MIDITimer(MIDIClock* theClock);
  /// Deletes the real timer, whose thread is ended and joined first.
  virtual ~MIDITimer();
  MIDITimer(const MIDITimer&) = delete;
  MIDITimer& operator=(const MIDITimer&) = delete;

  /// Arms for theMidiDate through the clock.
  void CallMeWhen(int32_t theMidiDate);
  /// Disarms without waiting for a callback already running.
  void Cancel();
  /// The alarm: under the serialiser (when set), and only when the alarm is
  /// still the armed one: the clock reaches mDate, then mProc runs.
  void Action();
  /// A lock held around every Action, so that the alarm is serialised with the
  /// owner's other work; nil for none. Set it before arming.
  void SetSerializer(PIMutex* serializer) { mSerializer = serializer; }

  static void MyRealTimerProc(XTimer* realTimer);

  MIDIClock* mClock;
  XTimer* mRealTimer;
  Proc mProc = nullptr;
  void* mData = nullptr;
  int32_t mDate = 0;       // MIDI date of the armed alarm
  int64_t mRealDate = -1;  // its real date in us

 private:
  PIMutex* mSerializer = nullptr;
};
