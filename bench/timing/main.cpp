// Timing benchmark, run by hand: plays a generated song of several minutes at
// real speed through a null device that timestamps every message, with one
// other thread keeping the second core busy, and prints the lateness of the
// events against the instants the engine scheduled them for, their error
// against their exact times through the song's tempo map (measured from the
// first event), the drift at the end of both, the delay of an alarm armed for
// now after a cancel, and the CPU time the engine used. Then it plays the load
// benchmark's large file (10.6 M events) for 10 s from its start and 10 s after
// a seek into the middle of its music, and prints the same lateness, drift and
// CPU figures for each (the exact times of a song that size are not computed).
//
//   build/bench/timing/timing_bench [--no-large | --large-only] [SECONDS]
//
// SECONDS: the generated song's length (default 190). --no-large skips the
// large file (some 25 s), --large-only plays it alone.
#include <pthread.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "bench/MachineState.h"
#include "bench/load/SmfGenerator.h"
#include "bench/timing/StampClock.h"
#include "engine/CWinClock.h"
#include "engine/MIDIPlayerEngine.h"
#include "engine/msgbox/XMsgBox.h"
#include "midi/smfwrite/SmfWriter.h"
#include "output/MIDIDevice.h"
#include "platform/Handles.h"
#include "platform/LBroadcaster.h"
#include "songload/SongLoader.h"
#include "tests/support/ExactSchedule.h"

namespace {
constexpr int kDivision = 480;
constexpr int kSixteenth = kDivision / 4;

// Lateness in ns of every message sent from inside an alarm and, when the
// song's exact times are given, its error against the exact time of the song
// message it is (the messages come in the order of exactNs). Preallocated: no
// allocation on the timer thread while the song plays.
class NullStampDevice : public MIDIDevice {
 public:
  explicit NullStampDevice(std::vector<int64_t> exactNs)
      : mExactNs(std::move(exactNs)), mCapacity(mExactNs.size()) {
    mLateNs.reserve(mCapacity);
    mErrorNs.reserve(mCapacity);
  }
  /// Lateness alone, of at most capacity messages between two Take calls.
  explicit NullStampDevice(size_t capacity) : mCapacity(capacity) { mLateNs.reserve(mCapacity); }

  void ProcessMessage(const void*, int32_t) override {
    const int64_t scheduled = CurrentAlarmScheduleNs();
    if (scheduled == 0) return;  // the engine's own resets, not song events
    const int64_t now = MonotonicNanoseconds();
    std::lock_guard lock(mLock);
    if (mLateNs.size() == mCapacity || (!mExactNs.empty() && mTimed == mExactNs.size())) return;
    if (!mExactNs.empty()) {
      if (mTimed == 0) mFirstNs = scheduled - mExactNs[0];
      mErrorNs.push_back(now - mFirstNs - mExactNs[mTimed]);
    }
    ++mTimed;
    mLateNs.push_back(now - scheduled);
    if (scheduled != mLastScheduled) ++mAlarms;
    mLastScheduled = scheduled;
  }
  std::vector<int64_t> Errors() {
    std::lock_guard lock(mLock);
    return mErrorNs;
  }

  struct Stamps {
    std::vector<int64_t> lateNs;  // in the order sent
    int alarms = 0;               // alarms that sent something (distinct scheduled instants)
  };
  /// What was recorded since the last call; the recording starts afresh.
  Stamps Take() {
    std::lock_guard lock(mLock);
    Stamps out{std::move(mLateNs), mAlarms};
    mLateNs = {};
    mLateNs.reserve(mCapacity);
    mAlarms = 0;
    return out;
  }

 private:
  std::mutex mLock;
  const std::vector<int64_t> mExactNs;
  const size_t mCapacity;
  std::vector<int64_t> mLateNs;
  std::vector<int64_t> mErrorNs;
  size_t mTimed = 0;     // messages timed so far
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

// The clocks at the start of a stretch of playback: the process's CPU, the
// background thread's (this one) and the busy thread's, and the wall clock.
struct Marks {
  int64_t processCpu, backgroundCpu, busyCpu, wall;
};

Marks MarkNow(std::thread& busy) {
  return {ProcessCpuNs(), ThreadCpuNs(pthread_self()), ThreadCpuNs(busy.native_handle()), MonotonicNanoseconds()};
}

/// A stretch of playback: its lateness and what it cost.
struct Played {
  NullStampDevice::Stamps stamps;
  int passes = 0;
  int karaokeMessages = 0;
  int64_t wallNs = 0;
  int64_t cpuNs = 0;            // the process's, less the busy thread's
  int64_t backgroundCpuNs = 0;  // of which the background passes
};

/// Makes the shell's background passes until the song stops or, when
/// deadlineNs is not 0, that instant has passed; then takes the figures since
/// start.
Played RunPasses(const Marks& start, int64_t deadlineNs, std::thread& busy, NullStampDevice& device,
                 KaraokeDrain& drain) {
  Played p;
  const int drained = drain.drained;
  for (;;) {
    MIDIPlayer_Task();
    ++p.passes;
    if (!MIDIPlayer_Active() || (deadlineNs != 0 && MonotonicNanoseconds() >= deadlineNs)) break;
    MIDIPlayer_WaitForWork(10);
  }
  const Marks end = MarkNow(busy);
  p.wallNs = end.wall - start.wall;
  p.backgroundCpuNs = end.backgroundCpu - start.backgroundCpu;
  p.cpuNs = end.processCpu - start.processCpu - (end.busyCpu - start.busyCpu);
  p.stamps = device.Take();
  p.karaokeMessages = drain.drained - drained;
  return p;
}

/// Prints the lateness figures and the drift; returns p99 and the drift in us.
std::pair<double, double> PrintLateness(const Played& p) {
  std::vector<int64_t> late = p.stamps.lateNs;
  const int64_t last = late.empty() ? 0 : late.back();
  std::sort(late.begin(), late.end());
  const double seconds = double(p.wallNs) / 1e9;
  std::printf("played %.1f s, %zu messages timed in %d alarms (%.0f per second), %d background passes,"
              " %d karaoke messages\n",
              seconds, late.size(), p.stamps.alarms, p.stamps.alarms / seconds, p.passes, p.karaokeMessages);
  if (!late.empty())
    std::printf("lateness us: p50 %.0f  p99 %.0f  p99.9 %.0f  max %.0f  (min %.0f)\n", Percentile(late, 50),
                Percentile(late, 99), Percentile(late, 99.9), double(late.back()) / 1000.0,
                double(late.front()) / 1000.0);
  std::printf("drift (lateness of the last event): %.0f us\n", double(last) / 1000.0);
  return {late.empty() ? 0 : Percentile(late, 99), double(last) / 1000.0};
}

/// Prints the engine's CPU figures; returns its share of one core in percent.
double PrintCpu(const Played& p) {
  const double minutes = double(p.wallNs) / 60e9;
  const double share = 100.0 * double(p.cpuNs) / double(p.wallNs);
  std::printf("engine CPU: %.1f ms per minute of playback = %.3f%% of one core"
              " (process user+system minus the busy thread)\n",
              double(p.cpuNs) / 1e6 / minutes, share);
  std::printf("  of which the background passes: %.1f ms per minute\n", double(p.backgroundCpuNs) / 1e6 / minutes);
  return share;
}

// Goals of playback.
constexpr double kGoalP99Us = 300, kGoalDriftUs = 1000, kGoalErrorUs = 1000, kGoalCpuPercent = 1;

// The generated song, with the error of every message against its exact time.
void PlayGeneratedSong(int seconds, std::thread& busy, KaraokeDrain& drain) {
  int events = 0;
  const smf::Bytes song = GenerateSong(seconds, &events);
  SongLoadResult loaded = LoadSongFromBytes(song.data(), static_cast<int32_t>(song.size()));
  std::printf("song: %d note events on 16 channels, %d tracks, last tick %d\n", events,
              loaded.song->GetNumTracks(), loaded.song->GetLastDate());
  std::vector<int64_t> exactNs;
  for (const ScheduledMessage& m : ExactSchedule(*loaded.song)) exactNs.push_back(m.ns);
  auto* device = new NullStampDevice(std::move(exactNs));
  MIDIPlayer_SetDevice(device);
  MIDIPlayer_SetSong(loaded.song.get());

  const Marks start = MarkNow(busy);
  MIDIPlayer_StartPlay();
  const Played played = RunPasses(start, 0, busy, *device, drain);  // until the pass that stops the song
  PrintLateness(played);
  std::vector<int64_t> error = device->Errors();
  const int64_t endError = error.empty() ? 0 : error.back();
  for (int64_t& e : error) e = std::abs(e);
  std::sort(error.begin(), error.end());
  if (!error.empty())
    std::printf("error against the exact tempo-map time, |us|: p50 %.0f  p99 %.0f  p99.9 %.0f  max %.0f\n",
                Percentile(error, 50), Percentile(error, 99), Percentile(error, 99.9),
                double(error.back()) / 1000.0);
  std::printf("end drift against the exact time: %.0f us\n", double(endError) / 1000.0);
  PrintCpu(played);
  std::printf("targets: p99 <= %.0f us, drift <= %.0f us, error max <= %.0f us, CPU <= %.0f%%\n", kGoalP99Us,
              kGoalDriftUs, kGoalErrorUs, kGoalCpuPercent);
  MIDIPlayer_SetSong(nullptr);
}

// The load benchmark's large file, played from its start and after a seek
// into the middle of its music (its conductor's tempo changes run on long after).
void PlayLargeSong(std::thread& busy, KaraokeDrain& drain) {
  constexpr int kVoiceTracks = 16, kEventsPerTrack = 625'000;
  constexpr int64_t kStretchNs = 10'000'000'000;
  constexpr size_t kMessagesPerStretch = 1 << 20;  // far more than 10 s of it sends
  const int64_t made = MonotonicNanoseconds();
  std::unique_ptr<IndSong> song;
  int32_t middle = 0;
  {
    const GeneratedSmf smf = GenerateSmf(kVoiceTracks, kEventsPerTrack);
    song = LoadSongFromBytes(smf.bytes.data(), static_cast<int32_t>(smf.bytes.size())).song;
    middle = smf.lastNoteTick / 2;
    std::printf("\nlarge song: %d events in %d tracks, %.1f MB, generated and loaded in %.1f s\n", smf.events,
                song->GetNumTracks(), double(smf.bytes.size()) / 1e6, double(MonotonicNanoseconds() - made) / 1e9);
  }
  auto* device = new NullStampDevice(kMessagesPerStretch);
  MIDIPlayer_SetDevice(device);
  MIDIPlayer_SetSong(song.get());

  const auto verdict = [](std::pair<double, double> p99AndDrift, double cpu) {
    const bool met = p99AndDrift.first <= kGoalP99Us && std::abs(p99AndDrift.second) <= kGoalDriftUs &&
                     cpu <= kGoalCpuPercent;
    std::printf("targets: p99 <= %.0f us, drift <= %.0f us, CPU <= %.0f%%: %s\n", kGoalP99Us, kGoalDriftUs,
                kGoalCpuPercent, met ? "met" : "NOT met");
  };
  std::printf("-- from its start:\n");
  Marks start = MarkNow(busy);
  MIDIPlayer_StartPlay();
  Played played = RunPasses(start, start.wall + kStretchNs, busy, *device, drain);
  const auto fromStart = PrintLateness(played);
  verdict(fromStart, PrintCpu(played));

  const int64_t seekStart = MonotonicNanoseconds();
  MIDIPlayer_SetTime(middle);
  std::printf("-- after a seek while playing to tick %d, the middle of its music (the seek took %.1f ms):\n",
              middle, double(MonotonicNanoseconds() - seekStart) / 1e6);
  device->Take();  // the seek's own sending is not playback
  start = MarkNow(busy);
  played = RunPasses(start, start.wall + kStretchNs, busy, *device, drain);
  const auto afterSeek = PrintLateness(played);
  verdict(afterSeek, PrintCpu(played));
  MIDIPlayer_SetSong(nullptr);
}
}  // namespace

int main(int argc, char** argv) {
  PrintMachineState();
  bool generated = true, large = true;
  int seconds = 190;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--no-large") == 0) large = false;
    else if (std::strcmp(argv[i], "--large-only") == 0) generated = false;
    else seconds = std::max(5, std::atoi(argv[i]));
  }
  if (!generated && !large) {
    std::fprintf(stderr, "timing_bench: --no-large and --large-only exclude each other\n");
    return 2;
  }

  XClock* clock = new StampClock;
  MIDIPlayer_Initialize(&clock);
  KaraokeDrain drain;
  MIDIPlayer_AddKaraokeListener(&drain);

  std::atomic<bool> quit{false};
  std::thread busy([&] {
    volatile uint64_t x = 0;
    while (!quit.load(std::memory_order_relaxed)) x = x + 1;
  });
  if (generated) PlayGeneratedSong(seconds, busy, drain);
  if (large) PlayLargeSong(busy, drain);
  quit = true;
  busy.join();
  MIDIPlayer_CleanUp();

  const std::vector<int64_t> rearm = RearmDelays(200);
  std::printf("alarm armed for now after a cancel fires after, us: p50 %.0f  p99 %.0f  max %.0f"
              "  (target <= 1000)\n",
              Percentile(rearm, 50), Percentile(rearm, 99), double(rearm.back()) / 1000.0);
  return 0;
}
