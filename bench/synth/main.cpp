// Synthesizer timing benchmark, run by hand: plays a generated metronome-like
// song (short side-stick clicks at irregular instants) through the engine and
// the VYRQT plug-in into a private JACK server on the dummy backend (48 kHz,
// 256 frames), records the plug-in's output with a JACK client, finds each
// click's onset and prints the onset error against the instant the engine
// scheduled the note for (and against its arrival at the plug-in, which leaves
// out the engine's own lateness), after removing the constant latency. Then the
// time from creating the plug-in to its first sound.
//
//   build/bench/synth/synth_bench [SECONDS]     (default 60)
#include <jack/jack.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "bench/MachineState.h"
#include "bench/timing/StampClock.h"
#include "engine/MIDIPlayerEngine.h"
#include "midi/smfwrite/SmfWriter.h"
#include "output/VYRPluginDevice.h"
#include "platform/Handles.h"
#include "plugin_qt/FluidNoteAllocator.h"
#include "songload/SongLoader.h"
#include "tests/support/JackTestServer.h"

namespace fs = std::filesystem;

namespace {

constexpr int kDivision = 480;  // at 500000 µs a quarter: 1.04 ms a tick
constexpr uint8_t kDrums = 9, kSideStick = 37;
constexpr const char* kSoundFontDir = "/usr/share/sounds/sf2/";
constexpr const char* kFluidR3 = "FluidR3_GM.sf2";

/// A JACK client that records its one input with the instant (monotonic ns) at
/// which each of its blocks began. Preallocated: nothing allocates in the
/// audio callback.
class Recorder {
 public:
  explicit Recorder(double seconds) {
    mClient = jack_client_open("synth-bench-rec", JackNoStartServer, nullptr);
    if (!mClient) return;
    mRate = jack_get_sample_rate(mClient);
    mBlockFrames = jack_get_buffer_size(mClient);
    mSamples.resize(size_t(seconds * mRate) + 1);
    mWakeNs.resize(mSamples.size() / mBlockFrames + 2);
    mIn = jack_port_register(mClient, "in", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    jack_set_process_callback(mClient, Process, this);
    jack_activate(mClient);
  }
  ~Recorder() {
    if (mClient) jack_client_close(mClient);
  }
  bool Ok() const { return mClient && mIn; }
  double Rate() const { return mRate; }

  /// Connects the first output of client source; recording starts then.
  bool Connect(const std::string& source) {
    const char** ports =
        jack_get_ports(mClient, ("^" + source + ":").c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput);
    const bool ok = ports && ports[0] && jack_connect(mClient, ports[0], jack_port_name(mIn)) == 0;
    jack_free(ports);
    return ok;
  }

  /// Ends the recording and places every frame in time. A block's callback may
  /// begin late; the frames' clock is the earliest start among the block and
  /// those after it (a dummy server has no sound card whose clock could tell).
  /// Never those before it: after a late cycle the server re-anchors its
  /// timeline later, for good, and the blocks before belong to the old one.
  void Finish() {
    jack_deactivate(mClient);
    const size_t blocks = mFrames / mBlockFrames;
    std::vector<int64_t> offset(blocks);
    for (size_t b = 0; b < blocks; ++b) offset[b] = mWakeNs[b] - FramesNs(b * mBlockFrames);
    mBlockStartNs.resize(blocks);
    for (size_t b = 0; b < blocks; ++b) {
      const size_t hi = std::min(blocks, b + kClockWindow + 1);
      mBlockStartNs[b] =
          *std::min_element(offset.begin() + long(b), offset.begin() + long(hi)) + FramesNs(b * mBlockFrames);
    }
    mFrames = blocks * mBlockFrames;
  }

  size_t Frames() const { return mFrames; }
  float Sample(size_t i) const { return mSamples[i]; }
  /// The monotonic instant of recorded frame i, once finished.
  int64_t InstantOf(size_t i) const { return mBlockStartNs[i / mBlockFrames] + FramesNs(i % mBlockFrames); }
  /// The first recorded frame at or after the monotonic instant ns.
  size_t FrameAt(int64_t ns) const {
    size_t lo = 0, hi = mFrames;
    while (lo < hi) {
      const size_t mid = (lo + hi) / 2;
      if (InstantOf(mid) < ns)
        lo = mid + 1;
      else
        hi = mid;
    }
    return lo;
  }
  /// The first frame heard above threshold while recording; frames.size() when none.
  size_t FirstHeard(float threshold) const {
    const size_t n = mFrames;
    for (size_t i = 0; i < n; ++i)
      if (std::fabs(mSamples[i]) > threshold) return i;
    return n;
  }
  /// The wake-up instant of the block holding frame i, while recording.
  int64_t WakeOf(size_t i) const { return mWakeNs[i / mBlockFrames]; }

 private:
  static constexpr size_t kClockWindow = 32;  // blocks after each

  int64_t FramesNs(size_t frames) const { return int64_t(double(frames) * 1e9 / mRate); }

  static int Process(jack_nframes_t frames, void* arg) {
    auto* self = static_cast<Recorder*>(arg);
    const int64_t now = MonotonicNanoseconds();
    const size_t at = self->mFrames;
    if (frames != self->mBlockFrames || at + frames > self->mSamples.size()) return 0;
    self->mWakeNs[at / frames] = now;
    const auto* in = static_cast<const float*>(jack_port_get_buffer(self->mIn, frames));
    std::copy(in, in + frames, self->mSamples.begin() + long(at));
    self->mFrames = at + frames;
    return 0;
  }

  jack_client_t* mClient = nullptr;
  jack_port_t* mIn = nullptr;
  double mRate = 48000;
  jack_nframes_t mBlockFrames = 256;
  std::vector<float> mSamples;
  std::vector<int64_t> mWakeNs;
  std::vector<int64_t> mBlockStartNs;
  std::atomic<size_t> mFrames{0};
};

/// A click as the plug-in got it: the instant the engine scheduled it for and
/// the instant it reached the plug-in (later by the engine's own lateness).
struct Click {
  int64_t scheduledNs;
  int64_t arrivedNs;
};

/// The plug-in, remembering each click.
class StampingDevice : public MIDIDevice {
 public:
  StampingDevice(MIDIDevice* inner, size_t capacity) : mInner(inner) { mClicks.reserve(capacity); }
  ~StampingDevice() override { delete mInner; }
  void ProcessMessage(const void* data, int32_t len) override {
    const auto* bytes = static_cast<const unsigned char*>(data);
    if (len == 3 && (bytes[0] & 0xF0) == 0x90 && bytes[2] > 0) {
      std::lock_guard lock(mLock);
      if (mClicks.size() < mClicks.capacity()) mClicks.push_back({CurrentAlarmScheduleNs(), MonotonicNanoseconds()});
    }
    mInner->ProcessMessage(data, len);
  }
  void ResetAll() override { mInner->ResetAll(); }
  void Task() override { mInner->Task(); }
  std::vector<Click> Clicks() {
    std::lock_guard lock(mLock);
    return mClicks;
  }

 private:
  MIDIDevice* mInner;
  std::mutex mLock;
  std::vector<Click> mClicks;
};

/// Clicks at irregular instants 150 to 450 ms apart, never on a period's edge
/// but by chance; each 30 ms long.
smf::Bytes Metronome(int seconds, int* clicks) {
  std::mt19937 rng(20261215);
  std::uniform_int_distribution<int> gap(144, 432);  // ticks
  smf::Track t;
  t.Tempo(0, 500000);
  int at = kDivision, last = 0;  // a beat of silence first
  *clicks = 0;
  while (at < seconds * 960) {
    t.NoteOn(uint32_t(at - last), kDrums, kSideStick, 120).NoteOff(29, kDrums, kSideStick);
    last = at + 29;
    at += gap(rng);
    ++*clicks;
  }
  t.End();
  return smf::File(0, kDivision).Add(t).ToBytes();
}

/// The onset of the click scheduled at ns: the first sample, from ns on, well
/// above what was heard in the 20 ms before (the tail of the previous click).
int64_t OnsetAfter(const Recorder& rec, int64_t ns) {
  const size_t from = rec.FrameAt(ns);
  const size_t before = rec.FrameAt(ns - 20'000'000);
  float background = 0;
  for (size_t i = before; i < from; ++i) background = std::max(background, std::fabs(rec.Sample(i)));
  const float threshold = std::max(0.01f, 4 * background);
  const size_t end = std::min(rec.Frames(), rec.FrameAt(ns + 100'000'000));
  for (size_t i = from; i < end; ++i)
    if (std::fabs(rec.Sample(i)) > threshold) return rec.InstantOf(i);
  return -1;
}

double Ms(int64_t ns) { return double(ns) / 1e6; }

double Percentile(std::vector<int64_t> values, double p) {
  std::sort(values.begin(), values.end());
  return Ms(values[std::min(values.size() - 1, size_t(p / 100.0 * double(values.size())))]);
}

/// Creates the plug-in, sends one click at once, and gives the time from the
/// creation to the first sound heard (ms), or -1.
double StartToFirstSound() {
  Recorder rec(10);
  if (!rec.Ok()) return -1;
  const unsigned char click[] = {0x99, kSideStick, 120};
  const int64_t t0 = MonotonicNanoseconds();
  VYRPluginDevice plugin(nullptr, "VYRQT.DLL");
  plugin.ProcessMessage(click, 3);
  if (!rec.Connect("vyrplayer")) return -1;
  for (int i = 0; i < 200; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const size_t heard = rec.FirstHeard(1e-3f);
    if (heard < rec.Frames()) return Ms(rec.WakeOf(heard) - t0);
  }
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  PrintMachineState({"fluidsynth", "jackd"});
  const int seconds = argc > 1 ? std::max(5, std::atoi(argv[1])) : 60;
  JackTestServer jack;
  std::string why;
  if (!jack.Start(&why)) {
    std::fprintf(stderr, "synth_bench: no JACK server: %s\n", why.c_str());
    return 1;
  }

  int clicks = 0;
  const smf::Bytes song = Metronome(seconds, &clicks);
  SongLoadResult loaded = LoadSongFromBytes(song.data(), static_cast<int32_t>(song.size()));
  Recorder rec(seconds + 10);
  if (!rec.Ok()) {
    std::fprintf(stderr, "synth_bench: cannot open the recording client\n");
    return 1;
  }
  XClock* clock = new StampClock;
  MIDIPlayer_Initialize(&clock);
  StampingDevice* device = nullptr;
  try {
    device = new StampingDevice(new VYRPluginDevice(nullptr, "VYRQT.DLL"), size_t(clicks));
  } catch (const VyrError& e) {
    std::fprintf(stderr, "synth_bench: the plug-in did not start: %s\n", e.what());
    return 1;
  }
  MIDIPlayer_SetDevice(device);
  if (!rec.Connect("vyrplayer")) {
    std::fprintf(stderr, "synth_bench: the plug-in's outputs are not there\n");
    return 1;
  }
  MIDIPlayer_SetSong(loaded.song.get());
  MIDIPlayer_StartPlay();
  for (;;) {  // the shell's background thread, until the pass that stops the song
    MIDIPlayer_Task();
    if (!MIDIPlayer_Active()) break;
    MIDIPlayer_WaitForWork(10);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the last click's sound
  rec.Finish();
  const std::vector<Click> played = device->Clicks();
  MIDIPlayer_SetSong(nullptr);
  MIDIPlayer_CleanUp();

  std::vector<int64_t> fromScheduled, fromArrival;
  int missed = 0;
  for (const Click& click : played) {
    const int64_t onset = OnsetAfter(rec, click.scheduledNs);
    if (onset < 0) {
      ++missed;
      continue;
    }
    fromScheduled.push_back(onset - click.scheduledNs);
    fromArrival.push_back(onset - click.arrivedNs);
  }
  if (fromScheduled.size() < 2) {
    std::fprintf(stderr, "synth_bench: no onsets found (%d missed)\n", missed);
    return 1;
  }
  std::printf("%d clicks over %d s through the plug-in (JACK dummy, %.0f Hz, 256 frames); %zu onsets found, %d missed\n",
              clicks, seconds, rec.Rate(), fromScheduled.size(), missed);
  std::printf("onset error after the constant latency, in ms      p50      p99      max  latency   target p99\n");
  for (const auto& [what, errors] : {std::pair{"from the scheduled instant", &fromScheduled},
                                     std::pair{"from the arrival at the plug-in", &fromArrival}}) {
    std::vector<int64_t> sorted = *errors;
    std::sort(sorted.begin(), sorted.end());
    const int64_t latency = sorted[sorted.size() / 2];
    std::vector<int64_t> jitter;
    for (int64_t e : *errors) jitter.push_back(std::llabs(e - latency));
    std::printf("  %-46s %6.3f   %6.3f   %6.3f   %6.3f   %s\n", what, Percentile(jitter, 50), Percentile(jitter, 99),
                Percentile(jitter, 100), Ms(latency), errors == &fromScheduled ? "<= 1" : "");
  }
  std::fflush(stdout);

  // The plug-in takes the first General MIDI SoundFont it finds.
  std::error_code ec;
  const std::string soundFont = fs::canonical(FluidNoteAllocator::FindGMSoundFont(), ec).filename();
  std::printf("start to first sound (plug-in created, one note sent at once)   target\n");
  std::printf("  %-38s %6.0f ms   <= 300 ms with TimGM6mb\n", soundFont.c_str(), StartToFirstSound());
  if (soundFont != kFluidR3) {
    std::printf("  %-38s %s\n", kFluidR3,
                fs::exists(std::string(kSoundFontDir) + kFluidR3) ? "installed, not the one the plug-in takes"
                                                                  : "not installed");
  }
  return 0;
}
