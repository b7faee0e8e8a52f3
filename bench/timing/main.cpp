// Timing benchmark, run by hand: plays a generated song of several minutes at
// real speed through a null device that timestamps every message, with one
// other thread keeping the second core busy, and prints the lateness of the
// events against the instants the engine scheduled them for, their error
// against their exact times through the song's tempo map (measured from the
// first event), the drift at the end of both, the delay of an alarm armed for
// now after a cancel, and the CPU time the engine used.
//
//   build/bench/timing/timing_bench [SECONDS]     (default 190)
#include <pthread.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#include "bench/timing/StampClock.h"
#include "engine/CWinClock.h"
#include "engine/MIDIPlayerEngine.h"
#include "engine/msgbox/XMsgBox.h"
#include "midi/smfwrite/SmfWriter.h"
#include "output/MIDIDevice.h"
#include "platform/Handles.h"
#include "platform/LBroadcaster.h"
#include "song/SongLoader.h"
#include "tests/support/ExactSchedule.h"

namespace {
constexpr int kDivision = 480;
constexpr int kSixteenth = kDivision / 4;

// Lateness in ns of every message sent from inside an alarm, and its error
// against the exact time of the song message it is (the messages come in the
// order of exactNs). Preallocated: no allocation on the timer thread while the
// song plays.
class NullStampDevice : public MIDIDevice {
 public:
  explicit NullStampDevice(std::vector<int64_t> exactNs) : mExactNs(std::move(exactNs)) {
    mLateNs.reserve(mExactNs.size());
    mErrorNs.reserve(mExactNs.size());
  }
  void ProcessMessage(const void*, int32_t) override {
    const int64_t scheduled = CurrentAlarmScheduleNs();
    if (scheduled == 0) return;  // the engine's own resets, not song events
    const int64_t now = MonotonicNanoseconds();
    std::lock_guard lock(mLock);
    if (mLateNs.size() == mExactNs.size()) return;
    if (mLateNs.empty()) mFirstNs = scheduled - mExactNs[0];
    mErrorNs.push_back(now - mFirstNs - mExactNs[mLateNs.size()]);
    mLateNs.push_back(now - scheduled);
    if (scheduled != mLastScheduled) ++mAlarms;
    mLastScheduled = scheduled;
  }
  std::vector<int64_t> Errors() {
    std::lock_guard lock(mLock);
    return mErrorNs;
  }
  /// Alarms that sent something (distinct scheduled instants).
  int Alarms() {
    std::lock_guard lock(mLock);
    return mAlarms;
  }
  std::vector<int64_t> Lateness() {
    std::lock_guard lock(mLock);
    return mLateNs;
  }

 private:
  std::mutex mLock;
  const std::vector<int64_t> mExactNs;
  std::vector<int64_t> mLateNs;
  std::vector<int64_t> mErrorNs;
  int64_t mFirstNs = 0;  // the instant of the song's time 0
  int64_t mLastScheduled = 0;
  int mAlarms = 0;
};

// Drains the karaoke box as the karaoke engine does.
struct KaraokeDrain : LListener {
  void ListenToMessage(int32_t msg, void*) override {
    if (msg != msg_KaraokeReady) return;
    XMsgBox* box = MIDIPlayer_GetKaraokeMsgBuffer();
    while (box && box->HasMessage()) {
      char tmp[256];
      int32_t len = 0;
      if (box->GetMessageA(256, len, tmp)) ++drained;
    }
  }
  int drained = 0;
};

// 16 channels of sixteenth notes, in four groups a few ticks apart (played,
// not quantised: eight distinct dates per sixteenth), a tempo change every 8
// bars between 120 and 150 beats per minute, and a lyrics track that becomes
// the karaoke track.
smf::Bytes GenerateSong(int seconds, int* events) {
  // At the faster tempo a sixteenth lasts 100 ms; size the song for it.
  const int sixteenths = seconds * 10 + 16;
  smf::Track conductor;
  conductor.TimeSig(0, 4, 2);
  for (int bar = 0, last = 0; bar * 16 < sixteenths; bar += 8) {
    conductor.Tempo(uint32_t(bar * 16 * kSixteenth - last), (bar / 8) % 2 ? 400000 : 500000);
    last = bar * 16 * kSixteenth;
  }
  conductor.End();
  smf::File file(1, kDivision);
  file.Add(conductor);
  std::vector<smf::Track> voices(16);
  *events = 0;
  for (int ch = 0; ch < 16; ++ch) {
    smf::Track& t = voices[ch];
    const int offset = (ch % 4) * 5;
    t.Program(0, uint8_t(ch), uint8_t(ch * 8));
    int at = 0;
    for (int i = 0; i < sixteenths; ++i) {
      const int on = i * kSixteenth + offset;
      const uint8_t key = uint8_t(36 + (i * 5 + ch * 3) % 60);
      t.NoteOn(uint32_t(on - at), uint8_t(ch), key, uint8_t(64 + i % 60));
      t.NoteOff(kSixteenth / 2, uint8_t(ch), key);
      at = on + kSixteenth / 2;
      *events += 2;
    }
    t.End();
  }
  smf::Track lyrics;
  lyrics.Text(0, 1, "@KMIDI KARAOKE FILE");
  for (int q = 0; q * 4 < sixteenths; ++q) lyrics.Text(q == 0 ? 0 : kDivision, 1, q % 8 ? "la" : "\\La");
  lyrics.End();
  file.Add(voices[0]).Add(lyrics);
  for (int ch = 1; ch < 16; ++ch) file.Add(voices[ch]);
  return file.ToBytes();
}

int64_t ThreadCpuNs(pthread_t thread) {
  clockid_t id;
  timespec ts{};
  if (pthread_getcpuclockid(thread, &id) == 0) clock_gettime(id, &ts);
  return int64_t(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

int64_t ProcessCpuNs() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  auto ns = [](timeval tv) { return int64_t(tv.tv_sec) * 1'000'000'000 + int64_t(tv.tv_usec) * 1000; };
  return ns(ru.ru_utime) + ns(ru.ru_stime);
}

double Percentile(const std::vector<int64_t>& sorted, double p) {
  const size_t i = std::min(sorted.size() - 1, size_t(p / 100.0 * double(sorted.size())));
  return double(sorted[i]) / 1000.0;
}

// The delay from arming for now, right after cancelling a far alarm the
// thread sleeps towards, to the callback: what a seek, a Continue or a new
// song waits for its first events.
std::vector<int64_t> RearmDelays(int rounds) {
  struct Fired {
    std::atomic<int64_t> ns{0};
    static void Proc(XTimer* t) { static_cast<Fired*>(t->mProcData)->ns.store(MonotonicNanoseconds()); }
  } fired;
  CWinClock clock;
  clock.Start();
  XTimer* timer = clock.NewTimer();
  timer->mProc = Fired::Proc;
  timer->mProcData = &fired;
  std::vector<int64_t> delays;
  for (int i = 0; i < rounds; ++i) {
    timer->CallMeWhen(clock.GetCurTimeUS() + 60'000'000);
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    timer->Cancel();
    fired.ns.store(0);
    const int64_t armed = MonotonicNanoseconds();
    timer->CallMeWhen(clock.GetCurTimeUS());
    while (fired.ns.load() == 0) std::this_thread::sleep_for(std::chrono::microseconds(50));
    delays.push_back(fired.ns.load() - armed);
  }
  delete timer;
  std::sort(delays.begin(), delays.end());
  return delays;
}
}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::max(5, std::atoi(argv[1])) : 190;
  int events = 0;
  const smf::Bytes song = GenerateSong(seconds, &events);
  SongLoadResult loaded = LoadSongFromBytes(song.data(), static_cast<int32_t>(song.size()));
  std::printf("song: %d note events on 16 channels, %d tracks, last tick %d\n", events,
              loaded.song->GetNumTracks(), loaded.song->GetLastDate());

  XClock* clock = new StampClock;
  MIDIPlayer_Initialize(&clock);
  std::vector<int64_t> exactNs;
  for (const ScheduledMessage& m : ExactSchedule(*loaded.song)) exactNs.push_back(m.ns);
  auto* device = new NullStampDevice(std::move(exactNs));
  MIDIPlayer_SetDevice(device);
  KaraokeDrain drain;
  MIDIPlayer_AddKaraokeListener(&drain);
  MIDIPlayer_SetSong(loaded.song.get());

  std::atomic<bool> quit{false};
  std::thread busy([&] {
    volatile uint64_t x = 0;
    while (!quit.load(std::memory_order_relaxed)) x = x + 1;
  });

  const int64_t cpu0 = ProcessCpuNs();
  const int64_t backgroundCpu0 = ThreadCpuNs(pthread_self());
  const int64_t t0 = MonotonicNanoseconds();
  MIDIPlayer_StartPlay();
  int passes = 0;
  for (;;) {  // the shell's background thread, until the pass that stops the song
    MIDIPlayer_Task();
    ++passes;
    if (!MIDIPlayer_Active()) break;
    MIDIPlayer_WaitForWork(10);
  }
  const int64_t wall = MonotonicNanoseconds() - t0;
  const int64_t backgroundCpu = ThreadCpuNs(pthread_self()) - backgroundCpu0;
  const int64_t busyCpu = ThreadCpuNs(busy.native_handle());
  const int64_t cpu = ProcessCpuNs() - cpu0 - busyCpu;
  quit = true;
  busy.join();

  std::vector<int64_t> late = device->Lateness();
  const int64_t last = late.empty() ? 0 : late.back();
  std::sort(late.begin(), late.end());
  const double minutes = double(wall) / 60e9;
  std::printf("played %.1f s, %zu messages timed in %d alarms (%.0f per second), %d background passes,"
              " %d karaoke messages\n",
              double(wall) / 1e9, late.size(), device->Alarms(), device->Alarms() / (double(wall) / 1e9),
              passes, drain.drained);
  if (!late.empty())
    std::printf("lateness us: p50 %.0f  p99 %.0f  p99.9 %.0f  max %.0f  (min %.0f)\n",
                Percentile(late, 50), Percentile(late, 99), Percentile(late, 99.9),
                double(late.back()) / 1000.0, double(late.front()) / 1000.0);
  std::printf("drift (lateness of the last event): %.0f us\n", double(last) / 1000.0);
  std::vector<int64_t> error = device->Errors();
  const int64_t endError = error.empty() ? 0 : error.back();
  for (int64_t& e : error) e = std::abs(e);
  std::sort(error.begin(), error.end());
  if (!error.empty())
    std::printf("error against the exact tempo-map time, |us|: p50 %.0f  p99 %.0f  p99.9 %.0f  max %.0f\n",
                Percentile(error, 50), Percentile(error, 99), Percentile(error, 99.9),
                double(error.back()) / 1000.0);
  std::printf("end drift against the exact time: %.0f us\n", double(endError) / 1000.0);
  std::printf("engine CPU: %.1f ms per minute of playback = %.3f%% of one core"
              " (process user+system minus the busy thread)\n",
              double(cpu) / 1e6 / minutes, 100.0 * double(cpu) / double(wall));
  std::printf("  of which the background passes: %.1f ms per minute\n",
              double(backgroundCpu) / 1e6 / minutes);
  std::printf("targets: p99 <= 300 us, drift <= 1000 us, error max <= 1000 us, CPU <= 1%%\n");

  MIDIPlayer_SetSong(nullptr);
  MIDIPlayer_CleanUp();

  const std::vector<int64_t> rearm = RearmDelays(200);
  std::printf("alarm armed for now after a cancel fires after, us: p50 %.0f  p99 %.0f  max %.0f"
              "  (target <= 1000)\n",
              Percentile(rearm, 50), Percentile(rearm, 99), double(rearm.back()) / 1000.0);
  return 0;
}
