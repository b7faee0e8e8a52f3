// The timer thread must never allocate or free: a heap call may take a lock
// that a thread of ordinary priority holds, and the alarm is late for as long
// as that thread runs. A real song plays on the real timer thread while every
// heap call made on that thread is counted (docs/threads.md lists what the
// timer path may call).
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <thread>

#include "AllocationTrap.h"
#include "PlaybackDriver.h"
#include "engine/CWinClock.h"
#include "engine/CWinTimer.h"
#include "engine/MIDIPlayerEngine.h"
#include "output/MIDIDevice.h"
#include "support/SmfBytes.h"

namespace {

constexpr int kSyllables = 24;
constexpr uint32_t kLastTempo = 90000;
constexpr uint8_t kMutedChannel = 3;

// About a second and a half of dense music: every kind of channel message on
// several channels, the sustain pedal, a long system exclusive message (stored
// outside the event), tempo and time signature changes, and the words of a
// karaoke file, which the timer thread hands to the karaoke box.
smf::Bytes TrapSong() {
  smf::Track conductor;
  conductor.TimeSig(0, 4, 2).Tempo(0, 120000);
  for (int i = 1; i < 16; ++i) conductor.Tempo(96, i % 2 ? 100000 : 140000);
  conductor.TimeSig(0, 3, 2).Tempo(0, kLastTempo).End(96);

  smf::Track melody;
  melody.Program(0, 0, 5).Controller(0, 0, 64, 127);
  melody.Sysex(0, {0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7});
  for (int i = 0; i < 128; ++i) {
    const uint8_t key = uint8_t(60 + i % 12);
    melody.NoteOn(i == 0 ? 0 : 6, 0, key, 100).Channel(0, 0xA0, {key, 40}).NoteOff(6, 0, key);
    if (i % 4 == 0) melody.Channel(0, 0xE0, {uint8_t(i), 0x40});
    if (i % 16 == 15) melody.Controller(0, 0, 64, i % 32 == 15 ? 0 : 127);
  }
  melody.End();

  smf::Track words;
  words.Text(0, 1, "@KMIDI KARAOKE FILE").Text(0, 1, "@TTrap song");
  for (int i = 0; i < kSyllables; ++i)
    words.Text(i == 0 ? 0 : 48, 1, i % 8 == 0 ? "\\La" : i % 4 == 0 ? "/la" : " la");
  words.End();

  smf::Track others;
  for (int i = 0; i < 64; ++i) {
    others.NoteOn(i == 0 ? 0 : 12, 9, 36, 110).NoteOn(0, kMutedChannel, 48, 90).Channel(0, 0xD3, {50});
    others.NoteOff(12, 9, 36).NoteOff(0, kMutedChannel, 48).Program(0, kMutedChannel, uint8_t(i));
  }
  others.End();

  return smf::File(1, 96).Add(conductor).Add(melody).Add(words).Add(others).ToBytes();
}

// The real clock, remembering which thread its timer runs the alarms on.
class WatchedClock : public CWinClock {
 public:
  XTimer* NewTimer() override {
    auto* timer = static_cast<CWinTimer*>(CWinClock::NewTimer());
    mTimerThread = timer->ThreadId();
    return timer;
  }
  std::thread::id TimerThread() const { return mTimerThread; }

 private:
  std::thread::id mTimerThread;
};

// Counts, by kind, the messages sent from the timer thread and stores nothing,
// so that its own ProcessMessage never allocates. The flushAt-th of them makes
// it ask for two flushes: the timer thread then pauses the song for the
// background pass, another path that must not allocate.
class CountingDevice : public MIDIDevice {
 public:
  CountingDevice(std::thread::id timerThread, int flushAt) : mTimerThread(timerThread), mFlushAt(flushAt) {}

  void ProcessMessage(const void* dataPtr, int32_t dataLen) override {
    if (dataLen <= 0 || std::this_thread::get_id() != mTimerThread) return;
    ++mByKind[*static_cast<const uint8_t*>(dataPtr) >> 4];
    if (++mFromTimer == mFlushAt) mFlushesOwed = 2;
  }
  int16_t NeedFlush() override { return mFlushesOwed > 0; }
  void Flush() override {
    if (mFlushesOwed > 0) --mFlushesOwed;
    ++mFlushes;
  }

  /// Messages of status kind (the status byte's high nibble) from the timer thread.
  int FromTimer(int kind) const { return mByKind[kind]; }
  int Flushes() const { return mFlushes; }

 private:
  const std::thread::id mTimerThread;
  const int mFlushAt;
  std::array<std::atomic<int>, 16> mByKind{};
  std::atomic<int> mFromTimer{0};
  std::atomic<int> mFlushesOwed{0};
  std::atomic<int> mFlushes{0};
};

}  // namespace

TEST(TimerAllocationTrap, ASongPlaysWithoutAHeapCallOnTheTimerThread) {
  auto* clock = new WatchedClock;
  RealEngine engine(clock);
  const std::thread::id timerThread = clock->TimerThread();
  ASSERT_NE(timerThread, std::thread::id{});
  auto* device = new CountingDevice(timerThread, 100);
  MIDIPlayer_SetDevice(device);
  KaraokeDrain drain;
  MIDIPlayer_AddKaraokeListener(&drain);

  SongLoadResult loaded = smf::Load(TrapSong());
  ASSERT_EQ(MIDIPlayer_SetSong(loaded.song.get()), 0);
  // The singer's controls act on the timer path too.
  MIDIPlayer_SetKey(2);
  MIDIPlayer_SetChannelMute(kMutedChannel, true);
  MIDIPlayer_SetTempoScale(150);
  MIDIPlayer_StartPlayPaused();

  // The timer thread has long started: its start-up is not counted.
  alloctrap::Arm(timerThread);
  MIDIPlayer_Restart();
  const bool ended = RealEngine::RunUntilStopped(100000);
  alloctrap::Disarm();
  const int32_t tempoAtEnd = MIDIPlayer_GetTempo();
  MIDIPlayer_SetSong(nullptr);
  ASSERT_TRUE(ended);

  const alloctrap::Counts heap = alloctrap::Taken();
  EXPECT_EQ(heap, alloctrap::Counts{}) << "heap calls on the timer thread while the song played";
  if (!alloctrap::CountsMalloc()) std::puts("(a sanitizer owns malloc here: only new and delete were counted)");

  // The timer thread did play the song: every kind of message, the flush
  // request, the tempo changes and the words.
  for (int kind : {0x8, 0x9, 0xA, 0xB, 0xC, 0xD, 0xE, 0xF})
    EXPECT_GT(device->FromTimer(kind), 0) << std::hex << kind;
  EXPECT_GT(device->Flushes(), 0);
  EXPECT_EQ(tempoAtEnd, int32_t(kLastTempo));
  EXPECT_EQ(drain.Messages().size(), size_t(kSyllables));
}
